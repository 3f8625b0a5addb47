// Standards the cross-walk tests add to the fixture course file: five
// assignment elements (a category "A", a heading, an item, an item without
// children and one whose description is 300 characters long) and four
// curriculum elements ("Reading", a category; a heading; a cross-referable
// item; an item that is not cross-referable), all of subject "Math" but the
// last, of subject "Welding".
#pragma once

#include <string>

#include "framework/core/QLXString.h"
#include "nav/LUMNavItem.h"

class LUMTRAKCourse;

namespace crosswalkfixture {

// The long description of the last assignment element.
const std::wstring& LongDescription();
// Loads the course file, adds the elements and saves it.
void CrossWalkElemsAdd(const QLXString& tPath);
// The bytes of the course file as the save of the open course writes them.
std::string CourseSaved(LUMTRAKCourse* pCourse);

} // namespace crosswalkfixture

namespace crosswalkfixture {

// The first node under p of class N that f accepts (the course's nodes are
// all built when it is opened).
template <class N, class F>
N* NodeFind(LUMNavItem* p, F f)
{
    if (auto* n = dynamic_cast<N*>(p); n != nullptr && f(n))
        return n;
    for (LUMNavItem* c : p->Children())
        if (N* r = NodeFind<N>(c, f))
            return r;
    return nullptr;
}

} // namespace crosswalkfixture
