// The synchronisation over Zuvi Desktop's HotSync: the course databases on
// the handheld through the Sync Manager, the HotSync log and HotSync
// Manager's progress callback.
//
// A course database holds, in this order: the course header (category 1,
// the old 8-bit header layout, 440 bytes), the course heading (category 8,
// the desktop's heading image, 1036 bytes), one record per task (category 2,
// the old 8-bit task layout, 827 bytes; 327-byte ones are read too), one per
// student (category 3, 210 bytes and one assessment byte per task) and one
// per curriculum element (category 6, 2548 bytes and one reference byte per
// task).  A per-task byte's bit 7 marks a value changed on the handheld: it
// is written clear and read back as the value's modified bit.
#pragma once

#include <string>

#include "platform/hotsync/QLXHotSync.h"
#include "zuvi/conduit/LUMSync.h"

class LUMSyncZuvi;
class LUMTRAKCurrElem;
class LUMTRAKStudent;
class LUMTRAKTask;
class PDB;

// A course database found on the handheld.
class HandheldDatabase : public HandheldFile {
public:
    HandheldDatabase(LUMSyncZuvi& rOwner, const char* pName, int iCard);
    ~HandheldDatabase() override;

    int Card() const override { return iCard; }
    std::string CardName() const override;
    const char* Name() const override { return tName.c_str(); }
    LUMTRAKCourse* Read(bool bWhole) override;
    bool Empty() override;
    void Remove() override;
    void CopyTo(const std::string& tPath) override;

private:
    LUMSyncZuvi& rOwner;
    std::string tName;
    int iCard;
};

class LUMSyncZuvi : public LUMSync {
public:
    LUMSyncZuvi(DWORD dwHandle, const CSyncProperties& rProperties, QLXConduitProgress pCallback);
    ~LUMSyncZuvi() override;

    void BuildHandheldFileList(HandheldFileList& rList) override;
    void DeletecourseFromHandheld(LUMTRAKCourse& rCourse) override;
    void HotSyncLog(const char* pText) override;
    std::string PathName() const override;
    void Status(const char* pFormat, ...) override;
    LUMTRAKCourse* ReadHandheldCourse(LUMTRAKCourse& rCourse, bool bWhole) override;
    void WriteHandheldDatabase(LUMTRAKCourse& rCourse, const HandheldFileList& rList) override;

    // Makes the codes of the creator "LUM*" and the type "data" on the first call.
    static void Init();
    // Reads one database into a new course that the caller owns; bWhole false
    // stops after the course record.  Its file is Course.tId and ".lum" in the
    // course folder when Course.tId is a plain file name, else it has none.
    LUMTRAKCourse* ReadHandheldDatabase(const char* pName, int iCard, bool bWhole);

    // One record each, in the handheld layout.
    static void WriteCourse(PDB& rDb, const LUMTRAKCourse& rCourse);
    static void WriteTask(PDB& rDb, const LUMTRAKTask& rTask);
    static void WriteStudent(PDB& rDb, const LUMTRAKCourse& rCourse, const LUMTRAKStudent& rStudent);
    static void WriteCurrElem(PDB& rDb, const LUMTRAKCourse& rCourse, const LUMTRAKCurrElem& rElem);
    // The record in the buffer (already checked for its size) into the course.
    static LUMTRAKCourse* ReadCourse(const unsigned char* pRecord, const char* pName, int iCard);
    static void ReadTask(LUMTRAKCourse& rCourse, const unsigned char* pRecord, DWORD dwSize);
    static void ReadStudent(LUMTRAKCourse& rCourse, const unsigned char* pRecord);
    static void ReadCurrElem(LUMTRAKCourse& rCourse, const unsigned char* pRecord);

private:
    void WriteRecords(PDB& rDb, LUMTRAKCourse& rCourse);

    DWORD dwHandle;
    CSyncProperties properties;
    QLXConduitProgress pCallback;
};
