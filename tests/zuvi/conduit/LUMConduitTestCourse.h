// Shared by the conduit's tests: the conduit over a stand-in root, and the
// small course that goes onto the handheld.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "zuvi/conduit/LUMSyncZuvi.h"

// The progress texts HotSync Manager was given.
inline std::vector<std::string>& ConduitProgress()
{
    static std::vector<std::string> v;
    return v;
}
inline void ConduitProgressTo(const char* pText)
{
    ConduitProgress().push_back(pText);
}

// A LUMSyncZuvi for Ann with the given action.
inline LUMSyncZuvi* ConduitFor(const HandheldRoot& rRoot, DWORD dwAction, QLXConduitProgress pCallback = &ConduitProgressTo)
{
    CSyncProperties properties;
    std::memset(&properties, 0, sizeof(properties));
    properties.m_SyncType = dwAction;
    const std::string tFolder = rRoot.Folder();
    std::memcpy(properties.m_PathName, tFolder.data(), tFolder.size());
    ConduitProgress().clear();
    return new LUMSyncZuvi(0x51, properties, pCallback);
}

// "Ren\u00e9e " and 42 more letters: a name that fills its 48 bytes.
inline std::wstring FullName()
{
    return L"Ren\u00e9e " + std::wstring(42, L'n');
}

// The format's fixture: Course.tId "07110"; with bTasks two tasks (a heading
// "Safety" and a task of 300 characters), a student with a 48-character name
// assessed 0x83 and 0x02, a curriculum element referencing 0x01 and 0x82.
inline LUMSyncCoursePtr FixtureCourse(bool bTasks = true)
{
    LUMTRAKHeader::Data h;
    std::memset(&h, 0, sizeof(h));
    h.h = {1881, 10};
    h.Pathway.ePathway = 3;
    h.Pathway.tName.Set(L"Manufacturing");
    h.Course.tName.Set(L"Welding \u00e9\u20ac\u00df");
    h.Course.tId.Set(L"07110");
    h.Course.tSection.Set(L"A");
    h.Course.tInstructor.Set(L"Pat Smith");
    h.Course.tHostSchool.Set(L"North");
    h.Course.tFacility.Set(L"Shop \u0416");
    h.Course.uRecordId = 0x01020304;
    h.Course.uNextRecordId = 40;
    h.Course.tLegend.Set(L"Legend");
    h.Course.eTaskNumbering = 1;
    h.Course.eMiscFlags = 5;
    // not carried
    h.Course.tReserved.Set(L"r");
    h.Course.eMiscFlags2 = 7;
    h.Course.bInactivePlacement = 1;
    LUMSyncCoursePtr p(new LUMTRAKCourse(TEXT(""), &h));
    p->heading.h = {1036, 8};
    p->heading.uHeadingValue = 2;
    p->heading.WindowsId.Set(L"win");

    const size_t iTasks = bTasks ? 2 : 0;
    for (size_t i = 0; i < iTasks; i++) {
        LUMTRAKTask::Data d;
        std::memset(&d, 0, sizeof(d));
        d.h = {12520, 11};
        d.bHeading = i == 0 ? 1 : 0;
        d.tDescription.Set(i == 0 ? std::wstring(L"Safety") : std::wstring(300, L'd'));
        d.uNumber = static_cast<uint32_t>(i + 1);
        d.uRecordId = static_cast<uint32_t>(11 + i);
        d.Zuvi.uVersion = 1;
        d.tSourceId.Set(L"S1");
        p->Add(new LUMTRAKTask(p->NextRecordId(), d));
    }

    LUMTRAKStudent::Data s;
    std::memset(&s, 0, sizeof(s));
    s.h = {437, 12};
    s.tName.Set(FullName());
    s.tIdOld.Set(L"S-1");
    s.dtEntry = 70000;
    s.eAttend = 1;
    s.uAssessCount = 2;
    s.uRecordId = 21;
    s.tCommentPrivate.Set(L"quiet");
    s.uHours = 120;
    s.tCommentPublic.Set(L"public");
    s.tUIC.Set(L"UIC1");
    s.tId.Set(L"ID-1");
    s.bInactive = 1;
    const uint8_t aAssess[] = {0x83, 0x02};
    p->Add(new LUMTRAKStudent(*p, s, bTasks ? aAssess : nullptr, static_cast<uint32_t>(iTasks)));

    LUMTRAKCurrElem::Data e;
    std::memset(&e, 0, sizeof(e));
    e.h = {4948, 13};
    e.uCurrRefCount = 1;
    e.uRecordId = 31;
    e.bIsCategory = 1;
    e.bIsCrossRefable = 1;
    e.bIsModified = 1;
    e.tId.Set(L"CE1");
    e.tSubject.Set(L"Math");
    e.tSubjectAbbrev.Set(L"M");
    e.tStrand.Set(L"Strand \u20ac");
    e.tStandard.Set(L"Std");
    e.tLevel.Set(L"L1");
    e.tBenchmark.Set(L"B");
    e.tDescription.Set(L"Measure");
    e.tSourceId.Set(L"SRC");
    e.bNoChildren = 1;
    e.bExcludeAbbrevFromPrintedId = 1;
    e.bIsCrossRefableValid = 1;
    const uint8_t aRefs[] = {0x01, 0x82};
    p->Add(new LUMTRAKCurrElem(*p, e, bTasks ? aRefs : nullptr, static_cast<uint32_t>(iTasks)));
    return p;
}
