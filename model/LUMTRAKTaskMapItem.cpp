/*
 * Reads, converts, copies and saves a record that holds a source task and a master task by their
 * kind flags and descriptions. Read chooses the layout from the type in the record header and
 * turns the old 8-bit form into the current one through Widen, so d is in the current layout
 * whatever was read. Write therefore needs only one format.
 */
#include "model/LUMTRAKTaskMapItem.h"

#include <memory>

#include "framework/core/QLXError.h"

// The course is accepted but not used; the item keeps a full copy of rData and no link to a
// course.
LUMTRAKTaskMapItem::LUMTRAKTaskMapItem(const LUMTRAKRecordCourse&, const Data& rData) : d(rData) {}

LUMTRAKTaskMapItem::~LUMTRAKTaskMapItem() = default;

namespace {

void WidenTask(LUMTRAKTaskMapItem::Task& rNew, const LUMTRAKTaskMapItem::TaskV1& rOld)
{
    rNew.bIsCategory = rOld.bIsCategory;
    rNew.bHeading = rOld.bHeading;
    rNew.bNoChildren = rOld.bNoChildren;
    LUMTRAKRecord::TextFromANSI(rNew.tDescription, rOld.tDescription);
}

} // namespace

void LUMTRAKTaskMapItem::Widen(Data& rNew, const DataV1& rOld)
{
    // Clears the whole record first, so bytes that have no counterpart in the old layout are zero
    // rather than leftovers.
    std::memset(&rNew, 0, sizeof(rNew));
    rNew.h = rOld.h;
    rNew.uRecordId = rOld.uRecordId;
    rNew.byReserved1 = rOld.byReserved1;
    rNew.byReserved2 = rOld.byReserved2;
    rNew.uReserved3 = rOld.uReserved3;
    WidenTask(rNew.Source, rOld.Source);
    WidenTask(rNew.Master, rOld.Master);
    TextFromANSI(rNew.tCarried, rOld.tCarried);
}

LUMTRAKTaskMapItem* LUMTRAKTaskMapItem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                             const LUMTRAKRecordCourse& rCourse)
{
    // Held by a smart pointer, so the buffer is freed when the read or the type check below
    // throws.
    auto pNew = std::make_unique<Data>();
    std::memset(pNew.get(), 0, sizeof(Data));
    if (rHeader.uType == LUMTRAKRecordTaskMapItemOld) {
        auto pOld = std::make_unique<DataV1>();
        std::memset(pOld.get(), 0, sizeof(DataV1));
        LUMTRAKRecord::Read(rStream, rHeader, pOld.get(), sizeof(DataV1));
        Widen(*pNew, *pOld);
    } else if (rHeader.uType == LUMTRAKRecordTaskMapItem) {
        LUMTRAKRecord::Read(rStream, rHeader, pNew.get(), sizeof(Data));
    } else {
        throw new QLXFatalError(TEXT("LUMTRAKTaskMapItem::Read()"), TEXT("Illegal Format for Task Map Item: %d"),
                                static_cast<int>(rHeader.uType));
    }
    // The constructor copies the buffer, and the new item belongs to the caller.
    return new LUMTRAKTaskMapItem(rCourse, *pNew);
}

void LUMTRAKTaskMapItem::Write(LUMTRAKRecordStream& rStream)
{
    // Uses the current type number even for an item that was read in the old form, so saving
    // upgrades it.
    WriteFixed(rStream, &d, sizeof(d), LUMTRAKRecordTaskMapItem);
}

std::wstring LUMTRAKTaskMapItem::KeyString(wchar_t s) const
{
    // Contains nothing from the item itself: with a comma as separator each item gives "tm,".
    std::wstring t = L"tm";
    t += s;
    return t;
}

LUMTRAKTaskMapItem* LUMTRAKTaskMapItem::Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse&) const
{
    return new LUMTRAKTaskMapItem(rNewCourse, d);
}
