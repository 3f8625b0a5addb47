// The outline a course's flat lists imply: parent links of tasks and
// elements, the check of the task order, task numbering in the three modes and
// as a legal outline, source ids, the task tree and the handheld fields.
//
// LUMTRAKCourseContent holds the lists these operations work on; the course
// object derives from it.
#pragma once

#include <string>
#include <vector>

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"

class LUMTRAKCourseContent : public LUMTRAKRecordCourse {
public:
    ~LUMTRAKCourseContent() override;

    size_t AsgnElemCount() const override { return vAsgnElems.size(); }
    uint32_t AsgnElemId(size_t i) const override { return vAsgnElems.at(i)->Id(); }
    uint8_t TaskNumbering() const override { return eTaskNumbering; }

    // Adds an assignment element: a missing record id comes from the header's
    // counter and becomes the uId, so a new element never takes a loaded
    // element's key; every student gets a zero grade for it.
    void AsgnElemAdd(LUMTRAKAsgnElem* pElem, uint32_t& uNextRecordId);

    void AssignParentsTask();
    void AssignParentsCurrElem();
    void AssignParentsAsgn();
    void AssignParentsRuleElem();
    void AssignParentsGapElem();
    void AssignParentsGridElem();
    void AssignParentsArtic();
    void AssignParentsGapElemNull();
    void AssignParentsGridElemNull();
    void AssignParentsArticNull();
    void AssignParentsTaskNull();
    void AssignParentsCurrElemNull();
    void AssignParentsAsgnNull();
    void AssignParentsRuleElemNull();
    void AssignParentsAll();
    // Tasks, then curriculum elements only.
    void AssignParentsTaskCurr();
    void AssignParentsAllNull();

    void CheckHierarchy() const;
    void AssignTaskNumbers();
    void AssignTaskNumbersPadded() { AssignTaskNumbersOutlined(L"%02d", L"%02d.%02d", L"%02d.%02d.%02d"); }
    void AssignTaskNumbersDotted() { AssignTaskNumbersOutlined(L"%d", L"%d.%d", L"%d.%d.%d"); }
    void AssignTaskNumbersSequential();
    void AssignTaskNumbersOutline();
    void AssignSourceIds(const std::wstring& tPrefix);
    void BuildTaskTree(const QLXString& tTitle, bool bRecordOrder);
    void ZuviPrepare();
    bool AssessModifiedClear();
    void CheckIntegrityCurrElems() const;

    std::vector<LUMTRAKCurrElem*> vCurrElems;
    std::vector<LUMTRAKAsgnElem*> vAsgnElems;
    std::vector<LUMTRAKRuleElem*> vRuleElems;
    std::vector<LUMTRAKGapElem*> vGapElems;
    std::vector<LUMTRAKGridElem*> vGridElems;
    std::vector<LUMTRAKArtic*> vArtics;
    // The header's Course.eTaskNumbering.
    uint8_t eTaskNumbering = 0;

private:
    void AssignTaskNumbersOutlined(const wchar_t* pFirst, const wchar_t* pSecond, const wchar_t* pThird);
};
