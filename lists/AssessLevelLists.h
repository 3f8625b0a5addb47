// The level lists: one digit per task (the proficiency threshold that brings
// a task onto the TRAK report) or per assignment, gap or grid element (its
// mastery level), typed in place into the "Level" column of the selected
// row.  The task list shows the tasks the segment filter passes, its item
// data being the task's index; the element lists show every element, the
// item data being the element's index.  A changed digit pushes the pane
// visit's pending undo record.
#pragma once

#include <functional>

#include "lists/AssessList.h"
#include "lists/LUMListView.h"

class LUMTRAKCourse;
class LUMTRAKTask;

enum class LevelListKind { Task, Asgn, Gap, Grid };

class AssessLevelList : public LUMListView {
public:
    AssessLevelList(int iWidth, int iHeight, LevelListKind eKind);
    ~AssessLevelList() override;

    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn) override;
    LevelListKind Kind() const noexcept { return eKind; }
    // Rows of the kind in the open course (tasks: the course's tasks).
    static size_t RecordCount(const LUMTRAKCourse& rCourse, LevelListKind eKind);

    // The first column of a task row: the outline number in the outline
    // numbering modes, else the task's number for tasks that are no heading.
    static std::wstring TaskNumberText(const LUMTRAKTask& rTask, uint8_t eNumbering);

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    int ValueColumn() const override { return 2; }
    bool BoldRow(LPARAM iData) override;
    bool TipFor(LPARAM iData, QLXString& rText) override;
    bool HasTips() const override { return true; }
    const TCHAR* Location(const TCHAR* pOperation) const;

    LevelListKind eKind;
};

class AssessTaskLevelList : public AssessLevelList {
public:
    AssessTaskLevelList(int iWidth, int iHeight) : AssessLevelList(iWidth, iHeight, LevelListKind::Task) {}
};
class AssessAsgnLevelList : public AssessLevelList {
public:
    AssessAsgnLevelList(int iWidth, int iHeight) : AssessLevelList(iWidth, iHeight, LevelListKind::Asgn) {}
};
class AssessGapLevelList : public AssessLevelList {
public:
    AssessGapLevelList(int iWidth, int iHeight) : AssessLevelList(iWidth, iHeight, LevelListKind::Gap) {}
};
class AssessGridLevelList : public AssessLevelList {
public:
    AssessGridLevelList(int iWidth, int iHeight) : AssessLevelList(iWidth, iHeight, LevelListKind::Grid) {}
};

// One level digit, '0' up to the course's highest level.  The assignment
// level takes any pasted single digit; the others a pasted digit within the scale.
class AssessLevelListItem : public LUMValueEditor {
public:
    using Getter = std::function<uint32_t()>;
    using Setter = std::function<void(uint32_t)>;
    // fGet and fSet: the level field edited.
    AssessLevelListItem(QLXDlgListView* pList, const RECT& rCell, LUMTRAKCourse* pCourse, Getter fGet, Setter fSet,
                        bool bAnyDigitPasted);

protected:
    TCHAR MaxTyped() const override { return cMax; }
    AltKeys Alt() const override { return AltKeys::PassOn; }
    bool PasteAllowed() const override;
    uint32_t Current() const override { return fGet(); }
    void Store(uint32_t uValue) override;

    Getter fGet;
    Setter fSet;
    bool bAnyDigitPasted;
    TCHAR cMax;
};

// The list's own font back into the device context (a bold row before
// leaves the bold font selected).
void LUMListFontNormal(QLXDlgListView* pList, HDC hDC);

// "%u" of a level for the editor's first text.
std::wstring AssessLevelText(uint32_t uValue);
