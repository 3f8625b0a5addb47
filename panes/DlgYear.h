// The data-warehouse edition's academic-year and instructor panes: rename a
// year's folder, rename an instructor's folder or change the display name,
// and describe a new year or instructor before its add button makes it.
#pragma once

#include "panes/DlgPaneFrame.h"

class LUMNavInstructorNew;
class LUMNavYearNew;

// A year text is four digits from 2002 to 2099.
bool DlgYearLegal(const TCHAR* pYear) noexcept;

// Edits an existing year. The buffers hold a working copy from Enable(true) until Enable(false)
// commits it to the node.
class DlgYearEdit : public DlgPaneFrame {
public:
    explicit DlgYearEdit(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // Returns true when the year is refused, after setting the field back to the node's year.
    bool Invalid(LUMNavItem* pNode) override;
    // Gives the pane's own buffer of five characters, terminator included. It lives as long as the
    // pane, and writing to it does not redraw the field.
    TCHAR* Year() noexcept { return tYear; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    // Display only: filled from the node's path and never written back.
    TCHAR tSubDir[261] = {};
    TCHAR tYear[5] = {};
    QLXDlgItem* pSubDirField = nullptr;
};

// Collects the year of a node that does not exist yet; the add button does the creating.
class DlgYearNew : public DlgPaneFrame {
public:
    explicit DlgYearNew(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True means the text was refused, not that it is valid.
    bool Validate() override;
    void Clear() override;
    TCHAR* Year() noexcept { return tYear; }
    LUMNavYearNew* Placeholder() const noexcept { return pPlaceholder; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    TCHAR tYear[5] = {};
    // Not owned: the pane stores what Enable was given and never deletes it.
    LUMNavYearNew* pPlaceholder = nullptr;
};

// Edits an existing instructor, whose folder and display name can change separately or in one
// commit.
class DlgInstructorEdit : public DlgPaneFrame {
public:
    explicit DlgInstructorEdit(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;
    TCHAR* Folder() noexcept { return tFolder; }
    TCHAR* Name() noexcept { return tName; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    TCHAR tSubDir[261] = {};
    // The sizes of tFolder and tName are repeated as field lengths in Init, so a change here needs
    // the same change there.
    TCHAR tFolder[521] = {};
    TCHAR tName[128] = {};
    QLXDlgItem* pSubDirField = nullptr;
};

// Counterpart of DlgYearNew with two texts, both of which must be filled in.
class DlgInstructorNew : public DlgPaneFrame {
public:
    explicit DlgInstructorNew(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;
    TCHAR* Folder() noexcept { return tFolder; }
    TCHAR* Name() noexcept { return tName; }
    LUMNavInstructorNew* Placeholder() const noexcept { return pPlaceholder; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    TCHAR tFolder[521] = {};
    TCHAR tName[128] = {};
    // Null until the first Enable; Validate throws if it is still null when it looks for a folder
    // clash.
    LUMNavInstructorNew* pPlaceholder = nullptr;
};
