// The course's own pane (the header and heading records of the open course)
// and the pane in which a new course is described before its add button
// creates the file.
#pragma once

#include "framework/core/QLXString.h"
#include "model/LUMTRAKHeader.h"
#include "panes/DlgPaneFrame.h"

class LUMNavCourse;
class LUMNavCourseNew;
class QLXDlgCheckBox;

// The header fields both course panes edit, as the controls bind them.
struct DlgCourseFields {
    uint32_t ePathway = 0;
    TCHAR tId[33] = {};
    TCHAR tName[49] = {};
    TCHAR tSection[17] = {};
    TCHAR tInstructor[49] = {};
    TCHAR tHostSchool[49] = {};
    TCHAR tFacility[49] = {};
    TCHAR tSerial[17] = {};
    TCHAR tLegend[118] = {};
    bool bDeleteFromPDA = false;
    ULONG uMaxAssess = 0;
    TCHAR tWindowsId[129] = {};
    TCHAR tAuthId[129] = {};

    void From(const LUMTRAKHeader::Data& h, const LUMTRAKHeader::Heading& g) noexcept;
    void To(LUMTRAKHeader::Data& h, LUMTRAKHeader::Heading& g) const noexcept;
};

class DlgCourseEdit : public DlgPaneFrame, public DlgCourseProtect {
public:
    explicit DlgCourseEdit(DlgPaneMain pMain);
    ~DlgCourseEdit() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    // True (after its message) refuses leaving the course; the stored number
    // is put back in the field.
    bool NumberCheck(LUMNavCourse* pNode);
    static bool Changed(const LUMTRAKHeader::Data& a, const LUMTRAKHeader::Heading& ga,
                        const LUMTRAKHeader::Data& b, const LUMTRAKHeader::Heading& gb);
    void FileToolTipSet();
    void WriteProtectTaskList(bool bProtect) override;
    void WriteProtectAssignmentList(bool bProtect) override;

    const LUMTRAKHeader::Data& Header() const noexcept { return header; }
    DlgCourseFields& Fields() noexcept { return fields; }
    QLXDlgItem* NumberField() const noexcept { return pNumberField; }
    QLXDlgItem* NameField() const noexcept { return pNameField; }
    // Null unless the program runs with "-ShowIds".
    QLXDlgItem* WindowsIdField() const noexcept { return pWindowsIdField; }
    QLXDlgItem* AuthIdField() const noexcept { return pAuthIdField; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    // The number's refusal message, or none: required, legal, and no other
    // course file of that name beside this one.
    bool NumberRefused(LUMNavCourse* pNode, const TCHAR* pNumber);
    LUMNavCourse* NodeOf(LUMNavPtr p) const;

    TCHAR tFileName[261] = {};
    QLXDlgItem* pFileField = nullptr;
    QLXDlgItem* pHostSchoolField = nullptr;
    LUMTRAKHeader::Data header{};
    LUMTRAKHeader::Heading heading{};
    QLXDlgItem* pToolTipField = nullptr;
    QLXString sFileToolTip;
    int iTaskNumbering = 0;
    QLXDlgItem* pWindowsIdField = nullptr;
    QLXDlgItem* pAuthIdField = nullptr;
    DlgCourseFields fields;
    QLXDlgItem* pNumberField = nullptr;
    QLXDlgItem* pNameField = nullptr;
    std::vector<QLXDlgItem*> vEditable;
};

class DlgCourseNew : public DlgPaneFrame {
public:
    explicit DlgCourseNew(DlgPaneMain pMain);
    ~DlgCourseNew() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;

    const QLXString& FilePath() const noexcept { return sFilePath; }
    DlgCourseFields& Fields() noexcept { return fields; }
    LUMNavCourseNew* Placeholder() const noexcept { return pPlaceholder; }
    // The new course's header and heading: zeroed but for the task numbering
    // setting and the built-in host school (also in the fields).
    const LUMTRAKHeader::Data& Header() const noexcept { return header; }
    const LUMTRAKHeader::Heading& Heading() const noexcept { return heading; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    QLXString sFilePath;
    QLXDlgItem* pHostSchoolField = nullptr;
    LUMNavCourseNew* pPlaceholder = nullptr;
    DlgCourseFields fields;
    LUMTRAKHeader::Data header{};
    LUMTRAKHeader::Heading heading{};
};

// The host school a new course starts with, decoded from the program's
// scrambled copy: leading blanks skipped, at most 47 characters.
std::wstring DlgCourseHostSchoolDefault();
