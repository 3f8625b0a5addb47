// The student, student-set, segment and training-plan lists of a course.
#pragma once

#include <string>
#include <vector>

#include "nav/LUMNavPeople.h"

// Forward declarations are enough, because the kinds and classes here handle records only through
// pointers and references.
class LUMTRAKSeg;
class LUMTRAKStudent;
class LUMTRAKStudSet;
class LUMTRAKTrain;

// A kind has no state and is never created: it is the argument K of the three templates, which
// reach everything through its static members. List, Node and New are still incomplete types here;
// the macro at the end defines them, with this struct as the argument of their base classes.
struct LUMNavStudentKind {
    using Record = LUMTRAKStudent;
    using List = LUMNavStudentList;
    using Node = LUMNavStudent;
    using New = LUMNavStudentNew;
    static constexpr SelectionType selList = selLUMNavStudentList;
    // Find casts a child to Node on the strength of this value alone, so no other class among the
    // list's children may report it.
    static constexpr SelectionType selNode = selLUMNavStudent;
    static constexpr SelectionType selNew = selLUMNavStudentNew;
    static constexpr const TCHAR* pListLabel = TEXT("Students");
    static constexpr const TCHAR* pNewLabel = TEXT("New Student ...");
    // Text of the fatal error thrown when SelectAndRefresh is given a record that has no node in
    // the list.
    static constexpr const TCHAR* pNoNode = TEXT("pLUMNavStudent==NULL");
    // ItemCount follows the number of children, the placeholder included.
    static constexpr bool kCountsChildren = true;
    // After the build, and before the placeholder is added, each student node gets one ItemUpdate.
    static constexpr bool kRelabel = true;
    static std::vector<LUMTRAKStudent*>& Records(LUMTRAKCourse& rCourse);
    // The name, then " - Inactive".
    static std::wstring Label(const LUMTRAKStudent& r);
    // Write-protected, or the database plug-in manages the students.
    static bool Protected(LUMTRAKCourse& rCourse);
    // Must leave the course's vector in display order, as InitFields appends the nodes just as
    // they stand in it.
    static void Sort(LUMNavCourse& rCourse);
    // Asks the pane check only on the edit page; true keeps the selection on this student.
    static bool Refuse(LUMNavStudent* pNode);
    // False while plug-in flag bit 2 is set; the only kind here whose answer can change.
    static bool DeleteAllowed();
};

// Student sets, whose label can change with the plug-in flags as well as with the record, since it
// is put together anew on each call.
struct LUMNavStudSetKind {
    using Record = LUMTRAKStudSet;
    using List = LUMNavStudSetList;
    using Node = LUMNavStudSet;
    using New = LUMNavStudSetNew;
    static constexpr SelectionType selList = selLUMNavStudSetList;
    static constexpr SelectionType selNode = selLUMNavStudSet;
    static constexpr SelectionType selNew = selLUMNavStudSetNew;
    static constexpr const TCHAR* pListLabel = TEXT("Student Sets (Grade Books)");
    static constexpr const TCHAR* pNewLabel = TEXT("New Student Set ...");
    static constexpr const TCHAR* pNoNode = TEXT("pLUMNavStudSet==NULL");
    // ItemCount answers 1 whatever the list holds, even when it is empty.
    static constexpr bool kCountsChildren = false;
    static constexpr bool kRelabel = false;
    static std::vector<LUMTRAKStudSet*>& Records(LUMTRAKCourse& rCourse);
    // The course id; " - " and the year text while plug-in flag bit 0 is
    // set, " - " and the four-digit academic year while bit 1 is.
    static std::wstring Label(const LUMTRAKStudSet& r);
    // Depends on the course's write protection alone; no plug-in flag is asked, unlike for
    // students.
    static bool Protected(LUMTRAKCourse& rCourse);
    static void Sort(LUMNavCourse& rCourse);
    // Same rule as for students: checked on the edit page only.
    static bool Refuse(LUMNavStudSet* pNode);
    static bool DeleteAllowed() { return true; }
};

// Segments, labelled by the record's Title() where the other kinds read stored fields directly.
struct LUMNavSegKind {
    using Record = LUMTRAKSeg;
    using List = LUMNavSegList;
    using Node = LUMNavSeg;
    using New = LUMNavSegNew;
    static constexpr SelectionType selList = selLUMNavSegList;
    static constexpr SelectionType selNode = selLUMNavSeg;
    static constexpr SelectionType selNew = selLUMNavSegNew;
    static constexpr const TCHAR* pListLabel = TEXT("Segments");
    static constexpr const TCHAR* pNewLabel = TEXT("New Segment ...");
    static constexpr const TCHAR* pNoNode = TEXT("pLUMNavSeg==NULL");
    static constexpr bool kCountsChildren = false;
    static constexpr bool kRelabel = false;
    static std::vector<LUMTRAKSeg*>& Records(LUMTRAKCourse& rCourse);
    static std::wstring Label(const LUMTRAKSeg& r);
    static bool Protected(LUMTRAKCourse& rCourse);
    static void Sort(LUMNavCourse& rCourse);
    // Calls the pane check in every pane mode, so the main window has to sort out which pane is
    // concerned.
    static bool Refuse(LUMNavSeg* pNode);
    static bool DeleteAllowed() { return true; }
};

// Training plans, which follow the segments in everything but the record, the fixed texts and the
// label, here the plain name.
struct LUMNavTrainKind {
    using Record = LUMTRAKTrain;
    using List = LUMNavTrainList;
    using Node = LUMNavTrain;
    using New = LUMNavTrainNew;
    static constexpr SelectionType selList = selLUMNavTrainList;
    static constexpr SelectionType selNode = selLUMNavTrain;
    static constexpr SelectionType selNew = selLUMNavTrainNew;
    static constexpr const TCHAR* pListLabel = TEXT("Training Plans");
    static constexpr const TCHAR* pNewLabel = TEXT("New Training Plan ...");
    static constexpr const TCHAR* pNoNode = TEXT("pLUMNavTrain==NULL");
    static constexpr bool kCountsChildren = false;
    static constexpr bool kRelabel = false;
    static std::vector<LUMTRAKTrain*>& Records(LUMTRAKCourse& rCourse);
    static std::wstring Label(const LUMTRAKTrain& r);
    // When true, the list is built without "New Training Plan ..." and NewAllowed answers false
    // for the list and its nodes.
    static bool Protected(LUMTRAKCourse& rCourse);
    static void Sort(LUMNavCourse& rCourse);
    // The plan's name check while its Preamble or Suffix pane is shown.
    static bool Refuse(LUMNavTrain* pNode);
    static bool DeleteAllowed() { return true; }
};

// Defines the list, node and placeholder classes of one kind as thin classes over the templates,
// with inherited constructors. ACCESSOR names a typed getter that returns the same pointer as
// Rec(). The extern template lines keep including files from instantiating the templates
// themselves, so the bodies are needed in just one source file. The kind must be complete before
// this is used, because the base classes read its Record, List, Node and New as they are
// instantiated.
#define LUMNAV_PEOPLE_CLASSES(KIND, LIST, NODE, NEW, ACCESSOR, RECORD)                 \
    class LIST : public LUMNavPeopleList<KIND> {                                       \
    public:                                                                            \
        using LUMNavPeopleList::LUMNavPeopleList;                                      \
    };                                                                                 \
    class NODE : public LUMNavPeopleNode<KIND> {                                       \
    public:                                                                            \
        using LUMNavPeopleNode::LUMNavPeopleNode;                                      \
        RECORD* ACCESSOR() const noexcept { return pRecord; }                          \
    };                                                                                 \
    class NEW : public LUMNavPeopleNew<KIND> {                                         \
    public:                                                                            \
        using LUMNavPeopleNew::LUMNavPeopleNew;                                        \
    };                                                                                 \
    extern template class LUMNavPeopleList<KIND>;                                      \
    extern template class LUMNavPeopleNode<KIND>;                                      \
    extern template class LUMNavPeopleNew<KIND>;

// This first use yields LUMNavStudentList, LUMNavStudent with its getter Student(), and
// LUMNavStudentNew. A further kind needs its struct above, a line here and three explicit
// instantiations in the source file.
LUMNAV_PEOPLE_CLASSES(LUMNavStudentKind, LUMNavStudentList, LUMNavStudent, LUMNavStudentNew, Student, LUMTRAKStudent)
LUMNAV_PEOPLE_CLASSES(LUMNavStudSetKind, LUMNavStudSetList, LUMNavStudSet, LUMNavStudSetNew, StudSet, LUMTRAKStudSet)
LUMNAV_PEOPLE_CLASSES(LUMNavSegKind, LUMNavSegList, LUMNavSeg, LUMNavSegNew, Seg, LUMTRAKSeg)
LUMNAV_PEOPLE_CLASSES(LUMNavTrainKind, LUMNavTrainList, LUMNavTrain, LUMNavTrainNew, Train, LUMTRAKTrain)
#undef LUMNAV_PEOPLE_CLASSES
