// An instructor course set: a named choice of course files across the
// instructors of a year, made in the cross-program chooser.  In memory an
// ordered set of (instructor label, course path) pairs, both compared without
// regard to case; on disk one small comma-separated 8-bit file per set in the
// folder "InstructorCourseSets" of the course-file folder, named as the set.
//
// Load and Save tell the user of every failure themselves and never throw.
// A save writes a temporary file that replaces the old set only when
// complete; a set holding a character beyond 8 bits is refused, not cut.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "framework/core/QLXString.h"
#include "shell/services/StringPair.h"

class InstructorCourseSet {
public:
    InstructorCourseSet() = default;
    virtual ~InstructorCourseSet();
    InstructorCourseSet(const InstructorCourseSet&) = delete;
    InstructorCourseSet& operator=(const InstructorCourseSet&) = delete;

    // An entry equal to one present (in any letter case) is not added again.
    void Add(const TCHAR* pFirst, const TCHAR* pSecond);
    void Delete(const TCHAR* pFirst, const TCHAR* pSecond);
    bool Contains(const TCHAR* pFirst, const TCHAR* pSecond) const;
    void Clear() noexcept { setEntries.clear(); }
    size_t Count() const noexcept { return setEntries.size(); }
    // The entry at a 0-based place in set order; the index is below Count().
    const StringPair& Item(size_t iIndex) const;

    // The names of the saved sets, sorted; none when the folder is missing.
    static void ListNames(std::vector<QLXString>& vNames);
    // The folder of the set files and the file of one set.
    static QLXString Folder();
    static QLXString PathOf(const TCHAR* pName);

    void Load(const TCHAR* pName);
    void Save(const TCHAR* pName);

private:
    struct Less {
        bool operator()(const StringPair& a, const StringPair& b) const noexcept;
    };
    // False, with the user told, for a name that cannot be a set file's.
    static bool NameUsable(const TCHAR* pName) noexcept;
    void Write(const QLXString& tPath) const;

    std::set<StringPair, Less> setEntries;
};
