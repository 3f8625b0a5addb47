// The undo record of one visit to an assessing, grading or level pane: every
// value the pane's list can change, saved when the pane is enabled (raw
// words, modified bits included) with the id of each entry in the course's
// order.  Armed in the main window's general pending slot, it is pushed by
// the first committed change of the visit, so the visit undoes as one step.
//
// Execute checks every id and the saved sizes before it writes anything, so
// a course changed since (a task inserted, a student deleted) is reported and
// left as it is; then it writes back only the values that differ (the levels
// all of them) and lets the pane on screen show them.
#pragma once

#include <cstdint>
#include <vector>

#include "nav/LUMNavSelection.h"
#include "nav/LUMUndo.h"

class LUMTRAKCourse;

class LUMUndoAssess : public LUMUndo {
public:
    // The form follows the node's selection type; another type throws
    // "Unknown Type: %d".
    explicit LUMUndoAssess(LUMNavPtr p);
    void Execute() override;

    SelectionType Type() const noexcept { return eSelectionType; }
    uint32_t RecordId() const noexcept { return uRecordId; }
    size_t Count() const noexcept { return vId.size(); }

    // The description of the form of a selection type, or null for none.
    static const TCHAR* DescriptionOf(SelectionType eType) noexcept;
    // Installs the record's maker into the main window's factory (after the
    // undo of a level pane, a fresh record of the restored levels).
    static void Install();
    static void Uninstall();

private:
    // One kind's form (its row's assessment column): the description and
    // how the record saves and restores it.
    struct Form {
        const TCHAR* pDescription;
        void (LUMUndoAssess::*pSave)(LUMTRAKCourse& rCourse, LUMNavPtr p);
        void (LUMUndoAssess::*pRestore)(LUMTRAKCourse& rCourse);
    };
    friend struct LUMUndoAssessForms;
    static const Form& FormOf(SelectionType eType) noexcept;

    void SaveStudent(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveTaskForm(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveAsgn(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveThreshold(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveMastery(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveAsgnLevels(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveGapLevels(LUMTRAKCourse& rCourse, LUMNavPtr p);
    void SaveGridLevels(LUMTRAKCourse& rCourse, LUMNavPtr p);
    template <class V>
    void SaveLevelsOf(const V& vRecords);
    void RestoreStudent(LUMTRAKCourse& rCourse);
    void RestoreSegOrTrain(LUMTRAKCourse& rCourse);
    void RestoreTaskForm(LUMTRAKCourse& rCourse);
    void RestoreAsgn(LUMTRAKCourse& rCourse);
    void RestoreThreshold(LUMTRAKCourse& rCourse);
    void RestoreMastery(LUMTRAKCourse& rCourse);
    void RestoreAsgnLevels(LUMTRAKCourse& rCourse);
    void RestoreGapLevels(LUMTRAKCourse& rCourse);
    void RestoreGridLevels(LUMTRAKCourse& rCourse);
    template <class V, class Write>
    void RestoreLevelsOf(const V& vRecords, const TCHAR* pCondition, Write fWrite);

    SelectionType eSelectionType = selNone;
    uint32_t uRecordId = 0;
    std::vector<uint32_t> vId;
    std::vector<uint32_t> vValue;
    std::vector<uint32_t> vLevel;
    std::vector<uint32_t> vLevelTaught;
    // The other columns of the taught-to form.
    std::vector<uint32_t> vLevelPostSecondary;
    std::vector<uint32_t> vLevelOther;
    std::vector<std::vector<uint8_t>> vCurrRef;
};
