// What the settings ask of the database and extension plug-in hosts.  While no
// plug-in is loaded the hooks do nothing and the pages and chooser are none;
// a stand-in host (tests) answers in their place.
#pragma once

#include <cstddef>
#include <string>

#include "framework/core/QLXString.h"

class LUMNavCourse;
class LUMTRAKConfiguration;
class QLXDlg;
class QLXDlgItem;
class QLXWin;

void lumtrak7Change() noexcept;
void lumtrakxChange() noexcept;
void lumtrak7Write(LUMTRAKConfiguration& rSettings) noexcept;
void lumtrakxWrite(LUMTRAKConfiguration& rSettings) noexcept;
// The configuration page the database (extension) plug-in named by tDatabase
// supplies, or null.  The caller owns the page.
QLXDlg* lumtrak7ConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings);
QLXDlg* lumtrakxConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings);
// A chooser bound to the buffer (iSize characters) offering an empty entry and
// every loaded database plug-in, or null when none is loaded.  The caller owns it.
QLXDlgItem* lumtrak7DatabaseSelect(TCHAR* pDatabase, size_t iSize);
// Bits 0 to 4 of the active database plug-in's flags; false without one.
// Bits 0 and 1 add the year and academic year to student-set labels, bit 2:
// the plug-in manages the students, bit 3: it supplies the grading, bit 4: tasks can be marked graded.
bool lumtrak7FlagBit0();
bool lumtrak7FlagBit1();
bool lumtrak7FlagBit2();
bool lumtrak7FlagBit3();
// The student-set panes' course-id control: one bound to pCourseId (iMax
// characters, iWidth wide), or null when no plug-in supplies one.  It may
// also hand back (*ppAcadYear) a control bound to *pAcadYear.  The caller
// owns what it gets.
QLXDlgItem* lumtrak7StudentSetCourse(TCHAR* pCourseId, int iMax, int iWidth, unsigned long* pAcadYear,
                                     QLXDlgItem** ppAcadYear);
bool lumtrak7FlagBit4();
// After a course is opened: the plug-in's update of its students, grades and
// curriculum; nothing without a plug-in.
void lumtrak7Update(LUMNavCourse* pCourse, bool bFlag);
// The assignment rules applied to the open course (after an assignment
// cross-walk was imported, and the Apply command); nothing without a host.
void lumtrak7ApplyRules(LUMNavCourse* pCourse);

// The answers of a host that has plug-ins loaded.
class LUMTRAKPlugInHost {
public:
    virtual ~LUMTRAKPlugInHost();
    virtual void Change7() {}
    virtual void ChangeX() {}
    virtual void Write7(LUMTRAKConfiguration&) {}
    virtual void WriteX(LUMTRAKConfiguration&) {}
    virtual QLXDlg* ConfigPage7(QLXWin*, LUMTRAKConfiguration&) { return nullptr; }
    virtual QLXDlg* ConfigPageX(QLXWin*, LUMTRAKConfiguration&) { return nullptr; }
    virtual QLXDlgItem* DatabaseSelect(TCHAR*, size_t) { return nullptr; }
    virtual unsigned Flags7() { return 0; }
    virtual QLXDlgItem* StudentSetCourse(TCHAR*, int, int, unsigned long*, QLXDlgItem**) { return nullptr; }
    virtual void Update7(LUMNavCourse*, bool) {}
    virtual void ApplyRules7(LUMNavCourse*) {}
    // The active database plug-in's user id, unscrambled; empty without one.
    virtual std::wstring AuthId7() { return std::wstring(); }
};
// Installs a host (null: no plug-in loaded) and returns the previous one; not owned.
LUMTRAKPlugInHost* lumtrakPlugInHostSet(LUMTRAKPlugInHost* pHost) noexcept;
// The installed host, or null.
LUMTRAKPlugInHost* lumtrakPlugInHost() noexcept;
