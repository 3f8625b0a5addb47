// A course in memory for the cross-walk and update tests: tasks, elements,
// students, segments and plans made by level and text.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

// Outline levels as the tests write them.
enum TestLevel { LevelItem = 0, LevelHeading = 1, LevelCategory = 2 };

struct CrossWalkTestCourse : LUMTRAKCourse {
    explicit CrossWalkTestCourse(const TCHAR* pPath = TEXT("crosswalk.lum")) : LUMTRAKCourse(pPath)
    {
        ShowProgressSet(false);
    }
    ~CrossWalkTestCourse() override { Prune(); }

    LUMTRAKTask* Task(const std::wstring& t, TestLevel e = LevelItem)
    {
        auto p = std::make_unique<LUMTRAKTask::Data>();
        std::memset(p.get(), 0, sizeof(*p));
        p->tDescription.Set(t);
        p->bHeading = e != LevelItem;
        p->bIsCategory = e == LevelCategory;
        auto* pTask = new LUMTRAKTask(NextRecordId(), *p);
        Add(pTask);
        return pTask;
    }

    // An element of kind T with a zero value for every task.
    template <class T, class D = typename T::Data>
    T* Elem(const std::wstring& t, TestLevel e = LevelItem)
    {
        auto p = std::make_unique<D>();
        std::memset(p.get(), 0, sizeof(D));
        if constexpr (requires { p->tDescription; })
            p->tDescription.Set(t);
        if constexpr (requires { p->tExpr; })
            p->tExpr.Set(t);
        if constexpr (requires { p->bIsHeading; }) {
            p->bIsHeading = e != LevelItem;
            p->bIsCategory = e == LevelCategory;
        }
        // Assignment grades are keyed by the id, so every element takes one now.
        if (hdr.Course.uNextRecordId == 0)
            hdr.Course.uNextRecordId = 1;
        p->uRecordId = hdr.Course.uNextRecordId;
        auto* pElem = new T(*this, *p, nullptr, 0);
        pElem->RefInit(*this);
        Add(pElem);
        return pElem;
    }

    template <class T>
    T* Levels(const std::wstring& tName)
    {
        typename T::Data d;
        std::memset(&d, 0, sizeof(d));
        d.tName.Set(tName);
        auto* p = new T(*this, d, nullptr, 0);
        p->AssessInit(*this);
        Add(p);
        return p;
    }

    LUMTRAKStudent* Student(const std::wstring& tId, const std::wstring& tName)
    {
        LUMTRAKStudent::Data d;
        std::memset(&d, 0, sizeof(d));
        d.tId.Set(tId);
        d.tName.Set(tName);
        auto* p = new LUMTRAKStudent(*this, d, nullptr, 0);
        p->AssessInit(*this);
        p->GradesInit(*this);
        Add(p);
        return p;
    }

    LUMTRAKTask* FindTask(const std::wstring& t, size_t iFrom = 0) const
    {
        for (size_t i = iFrom; i < vTasks.size(); ++i)
            if (vTasks[i]->Description() == t)
                return vTasks[i];
        return nullptr;
    }

    // Unlinks a record and frees it, as the callers of Delete do.
    template <class T>
    void Remove(T* p)
    {
        Delete(p);
        delete p;
    }
};
