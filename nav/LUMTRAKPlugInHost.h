// What the tree, the panes and the lists ask of the database plug-in host:
// its flags, the student-set panes' course-id control and its work on the
// open course.  While no plug-in is loaded the flags are off, the control is
// none and the hooks do nothing; a stand-in host (tests) answers in their place.
#pragma once

#include "framework/core/QLXString.h"

class LUMNavCourse;
class QLXDlgItem;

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
    virtual unsigned Flags7() { return 0; }
    virtual QLXDlgItem* StudentSetCourse(TCHAR*, int, int, unsigned long*, QLXDlgItem**) { return nullptr; }
    virtual void Update7(LUMNavCourse*, bool) {}
    virtual void ApplyRules7(LUMNavCourse*) {}
};
// Installs a host (null: no plug-in loaded) and returns the previous one; not owned.
LUMTRAKPlugInHost* lumtrakPlugInHostSet(LUMTRAKPlugInHost* pHost) noexcept;
// The installed host, or null.
LUMTRAKPlugInHost* lumtrakPlugInHost() noexcept;
