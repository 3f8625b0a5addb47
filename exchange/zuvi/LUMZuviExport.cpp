/*
 * Builds a PDBFile from a course held in memory: the header first, then the tasks, then the
 * students, each in the order of its list. Records are raw copies of the course's structures, so a
 * change to their layout also changes the exported file. Nothing reaches the disk until Emit,
 * after all records have been collected.
 */
#include "exchange/zuvi/LUMZuviExport.h"

#include <vector>

#include "exchange/zuvi/PDBFile.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"

void lumtrakZuviExport(LUMTRAKCourse* pCourse)
{
    if (pCourse == nullptr)
        throw new QLXFatalError(TEXT("lumtrak:ZuviExport"), TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    const QLXString tPath = c.PathName() + TEXT(".pdb");
    const QLXString tName = QLXStringFromW(c.hdr.Course.tId.Get()) + TEXT(".pdb");
    // hidden (0x100) and copy prevention (0x40)
    PDBFile file(tPath.c_str(), tName.c_str(), TEXT("data"), TEXT("LUM*"), 0x140);
    file.Add(new PDBFileRecordFromData(LUMZuviKindHeader, &c.hdr, sizeof(c.hdr)));
    for (const LUMTRAKTask* p : c.vTasks)
        file.Add(new PDBFileRecordFromData(LUMZuviKindTask, &p->d, sizeof(p->d)));
    std::vector<uint8_t> vBlock;
    // One buffer serves all the students, which works because PDBFileRecordFromData copies the
    // bytes it is given. A student with three assessments yields the fixed part plus three bytes.
    for (const LUMTRAKStudent* p : c.vStudents) {
        // the fixed part, then each assessment's value without its modified
        // bit, in the order of the task ids
        vBlock.assign(reinterpret_cast<const uint8_t*>(&p->d), reinterpret_cast<const uint8_t*>(&p->d) + sizeof(p->d));
        for (const LUMTRAKAssess& a : p->mapAssess)
            vBlock.push_back(static_cast<uint8_t>(a.Value()));
        file.Add(new PDBFileRecordFromData(LUMZuviKindStudent, vBlock.data(), vBlock.size()));
    }
    file.Emit();
}

void menuExportZuvi(QLXMenuItem*)
{
    lumtrakZuviExport(LUMNavCourse::CurrentCourse(true));
}
