// What every standards, assignment and rule element shares: one value per
// course task, keyed by the task's in-memory id, stored positionally in the
// record's variable part and in undo buffers (raw words, modified bits kept).
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKAssess.h"
#include "model/LUMTRAKRecord.h"
#include "model/LUMTRAKTask.h"

// The texts with which one element kind reports its failures.
struct LUMTRAKElemTexts {
    const TCHAR* pClass;       // "LUMTRAKCurrElem"
    const TCHAR* pRef;         // "CurrRef": names the lookup and its Init/Save/Restore
    const TCHAR* pLookup;      // missing task on lookup, %u task id
    const TCHAR* pDoubly;      // two values for one task, %u
    const TCHAR* pExists;      // Add of a task already present, %u
    const TCHAR* pDeleteMissing;
    const TCHAR* pRestoreSize;
    const TCHAR* pRestoreNull;
    const TCHAR* pLength;      // record constructor given the wrong variable length
    const TCHAR* pIllegal;     // a record of neither of the kind's types, %d the type
};

template <class Ref, class Word>
class LUMTRAKElemRefs : public LUMTRAKRecord {
public:
    using RefMap = LUMTRAKMapOf<Ref>;

    ~LUMTRAKElemRefs() override = default;

    uint32_t Id() const noexcept { return uId; }

    Ref* Find(uint32_t uTaskId) const
    {
        const Ref* p = mapRef.Find(uTaskId);
        if (!p)
            throw new QLXFatalError(Location(t.pRef).c_str(), t.pLookup, uTaskId);
        return const_cast<Ref*>(p);
    }
    void Add(const LUMTRAKTask& rTask)
    {
        uint32_t uKey = rTask.Id();
        if (!mapRef.Insert(uKey, 0))
            throw new QLXFatalError(Location(TEXT("Add")).c_str(), t.pExists, uKey);
    }
    // The same for tasks joining together, their ids rising.
    void Add(const std::vector<uint32_t>& vTaskIds)
    {
        uint32_t uKey = 0;
        if (!mapRef.InsertEach(vTaskIds, 0, uKey))
            throw new QLXFatalError(Location(TEXT("Add")).c_str(), t.pExists, uKey);
    }
    // A record the course does not hold (a tree's forced category or
    // heading) misses the tasks added since it was made: each gets its
    // value of 0.
    void RefsFollow(const LUMTRAKRecordCourse& rCourse)
    {
        for (const LUMTRAKTask* p : rCourse.vTasks)
            if (!mapRef.Contains(p->Id()))
                mapRef.Insert(p->Id(), 0);
    }
    void Delete(const LUMTRAKTask& rTask)
    {
        if (!mapRef.Erase(rTask.Id()))
            throw new QLXFatalError(Location(TEXT("Delete")).c_str(), TEXT("%s"), t.pDeleteMissing);
    }
    void RefInit(const LUMTRAKRecordCourse& rCourse)
    {
        mapRef.Clear();
        mapRef.Reserve(rCourse.vTasks.size());
        for (const LUMTRAKTask* p : rCourse.vTasks)
            mapRef.Append(p->Id(), 0);
        uint32_t uTwice = 0;
        mapRef.Order(uTwice);
    }
    // One raw word per task in course order; the caller frees it with delete[].
    void RefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
    {
        size_t n = rCourse.vTasks.size() * sizeof(Word);
        std::unique_ptr<uint8_t[]> p(new uint8_t[n ? n : 1]);
        for (size_t i = 0; i < rCourse.vTasks.size(); i++) {
            Word w = static_cast<Word>(Find(rCourse.vTasks[i]->Id())->ValueRaw());
            std::memcpy(p.get() + i * sizeof(Word), &w, sizeof(Word));
        }
        pBuffer = p.release();
        iBufferSize = n;
    }
    void RefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize)
    {
        QLXString tWhere = Location((QLXString(t.pRef) + TEXT("Restore")).c_str());
        if (iBufferSize != rCourse.vTasks.size() * sizeof(Word))
            throw new QLXFatalError(tWhere.c_str(), TEXT("%s"), t.pRestoreSize);
        RefInit(rCourse);
        StoreRaw(rCourse, pBuffer, tWhere);
    }
    bool IsRefEmpty(const LUMTRAKRecordCourse& rCourse) const
    {
        for (const LUMTRAKTask* p : rCourse.vTasks)
            if (Find(p->Id())->Value() != 0)
                return false;
        return true;
    }

    RefMap mapRef;
    uint32_t uId = 0;

protected:
    explicit LUMTRAKElemRefs(const LUMTRAKElemTexts& rTexts) : t(rTexts) {}

    QLXString Location(const TCHAR* pOperation) const
    {
        return QLXStringFormat(256, TEXT("%s::%s()"), t.pClass, pOperation);
    }
    // The record constructor's values: word i belongs to task i.
    void RefsFrom(const LUMTRAKRecordCourse& rCourse, const uint8_t* pVarData, uint32_t uVarLength)
    {
        if (!pVarData)
            return;
        if (uVarLength != rCourse.vTasks.size() * sizeof(Word))
            throw new QLXFatalError(Location(t.pClass).c_str(), TEXT("%s"), t.pLength);
        mapRef.Clear();
        mapRef.Reserve(rCourse.vTasks.size());
        const LUMTRAKTaskIds ids(rCourse);
        for (size_t i = 0; i < ids.Size(); i++) {
            Word w;
            std::memcpy(&w, pVarData + i * sizeof(Word), sizeof(Word));
            mapRef.Append(ids[i], w);
        }
        uint32_t uTwice = 0;
        if (!mapRef.Order(uTwice))
            throw new QLXFatalError(Location(t.pClass).c_str(), t.pDoubly, uTwice);
    }
    void StoreRaw(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, const QLXString& tWhere)
    {
        for (size_t i = 0; i < rCourse.vTasks.size(); i++) {
            Ref* p = mapRef.Find(rCourse.vTasks[i]->Id());
            if (!p)
                throw new QLXFatalError(tWhere.c_str(), TEXT("%s"), t.pRestoreNull);
            Word w;
            std::memcpy(&w, pBuffer + i * sizeof(Word), sizeof(Word));
            p->ValueSetRaw(w);
        }
    }
    // The variable part for the file: 0 for a task without a value.
    std::vector<uint8_t> RefBytes(const LUMTRAKRecordCourse& rCourse) const
    {
        std::vector<uint8_t> v(rCourse.vTasks.size() * sizeof(Word), 0);
        const LUMTRAKTaskIds ids(rCourse);
        mapRef.EachOf(ids, ids.Rising(), [&](size_t i, const Ref& r) {
            Word w = static_cast<Word>(r.ValueRaw());
            std::memcpy(v.data() + i * sizeof(Word), &w, sizeof(Word));
        });
        return v;
    }
    template <class Data>
    void WriteElem(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse, Data& rData, uint32_t uType)
    {
        std::vector<uint8_t> v = RefBytes(rCourse);
        WriteFixedVar(rStream, &rData, sizeof(Data), uType, v.data(), static_cast<uint32_t>(v.size()));
    }

    const LUMTRAKElemTexts& t;
};

// Reads an element of the current or the old record type; fCheck refuses a
// variable length before the variable part is allocated, on the widened block.
template <class Elem, class Data, class Old, class Widen, class Check>
Elem* LUMTRAKElemRead(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                      const LUMTRAKRecordCourse& rCourse, uint32_t uType, uint32_t uOldType,
                      const TCHAR* pLocation, const TCHAR* pIllegal, Widen fWiden, Check fCheck)
{
    Data n;
    std::memset(&n, 0, sizeof(n));
    std::vector<uint8_t> vVar;
    if (rHeader.uType == uType) {
        LUMTRAKRecord::ReadVarSize(rStream, rHeader, &n, sizeof(n), vVar,
                                   [&](const void*, uint32_t uLength) { fCheck(n, uLength); });
    } else if (rHeader.uType == uOldType) {
        Old o;
        LUMTRAKRecord::ReadVarSize(rStream, rHeader, &o, sizeof(o), vVar, [&](const void*, uint32_t uLength) {
            n = fWiden(o);
            fCheck(n, uLength);
        });
    } else {
        throw new QLXFatalError(pLocation, pIllegal, static_cast<int>(rHeader.uType));
    }
    return new Elem(rCourse, n, vVar.empty() ? nullptr : vVar.data(), static_cast<uint32_t>(vVar.size()));
}

// One element kind: its record image d and what every kind does alike with
// it (the record constructors, the clones, the write and the read of either
// record type).  Self names its texts (kTexts), its record types (kRecordType,
// kRecordTypeOld), its old image (DataOld) and the widening of that (Widen).
template <class Self, class Ref, class Word, class DataT>
class LUMTRAKElem : public LUMTRAKElemRefs<Ref, Word> {
    using Base = LUMTRAKElemRefs<Ref, Word>;

public:
    using Data = DataT;

    // From a record: uId is the record id, so undo and lookups have a fixed key.
    LUMTRAKElem(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                uint32_t uVarDataLength)
        : Base(Self::kTexts), d(rData)
    {
        this->uId = d.uRecordId;
        this->RefsFrom(rCourse, pVarData, uVarDataLength);
    }
    // A new element with a value 0 for every task of the course.
    LUMTRAKElem(const LUMTRAKRecordCourse& rCourse, uint32_t uIdValue, const Data& rData)
        : Base(Self::kTexts), d(rData)
    {
        this->uId = uIdValue;
        this->RefInit(rCourse);
    }

    // The same element for the target course, with the values it has for the source course's tasks.
    Self* Clone(const LUMTRAKRecordCourse& rTarget, const LUMTRAKRecordCourse& rSource) const
    {
        std::vector<uint8_t> v = this->RefBytes(rSource);
        return new Self(rTarget, d, v.data(), static_cast<uint32_t>(v.size()));
    }
    Self* CloneWithoutRefs(const LUMTRAKRecordCourse& rTarget) const { return new Self(rTarget, d, nullptr, 0); }

    using LUMTRAKRecord::Write;
    void Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse)
    {
        this->WriteElem(rStream, rCourse, d, Self::kRecordType);
    }
    uint32_t RecordId() const override { return d.uRecordId; }

    Data d;

protected:
    // For a kind's own constructors: the image starts zeroed.
    LUMTRAKElem() : Base(Self::kTexts) { std::memset(&d, 0, sizeof(d)); }

    // Reads a record of the current or the old type (anything else is the
    // kind's illegal format); fCheck refuses a variable length.
    template <class Check>
    static Self* ReadElem(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                          const LUMTRAKRecordCourse& rCourse, Check fCheck)
    {
        // Appended in place: GCC 12 misreads the move out of a temporary sum
        // as a copy past the short-string buffer (-Warray-bounds).
        QLXString tLocation = Self::kTexts.pClass;
        tLocation += TEXT("::Read()");
        return LUMTRAKElemRead<Self, Data, typename Self::DataOld>(rStream, rHeader, rCourse, Self::kRecordType,
                                                                    Self::kRecordTypeOld, tLocation.c_str(),
                                                                    Self::kTexts.pIllegal, Self::Widen, fCheck);
    }
};
