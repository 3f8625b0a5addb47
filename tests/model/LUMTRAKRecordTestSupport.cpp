/*
 * Builds courses in memory for the record tests, with keys counting from 0 and descriptions such
 * as "Task 0".
 */
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include "model/LUMTRAKTask.h"

TestCourse::TestCourse(size_t iTasks, std::vector<uint32_t> vAsgn, uint8_t eMode)
    : vAsgnIds(std::move(vAsgn)), eNumbering(eMode)
{
    for (size_t i = 0; i < iTasks; i++)
        TaskAdd(static_cast<uint32_t>(i), L"Task " + std::to_wstring(i));
}

// Defined here because the header only declares LUMTRAKTask, and deleting the owned tasks needs
// the full type.
TestCourse::~TestCourse() = default;

LUMTRAKTask* TestCourse::TaskAdd(uint32_t uId, const std::wstring& tDescription, bool bHeading, bool bCategory)
{
    auto pData = std::make_unique<LUMTRAKTask::Data>();
    std::memset(pData.get(), 0, sizeof(LUMTRAKTask::Data));
    pData->tDescription.Set(tDescription);
    // A category is always a heading as well, whatever bHeading says.
    pData->bHeading = bHeading || bCategory;
    pData->bIsCategory = bCategory;
    pData->uRecordId = uId + 100;
    vOwned.push_back(std::make_unique<LUMTRAKTask>(uId, *pData));
    // vOwned keeps the task alive; vTasks only points to it.
    vTasks.push_back(vOwned.back().get());
    return vTasks.back();
}
