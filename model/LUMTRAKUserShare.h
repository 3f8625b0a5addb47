// The record in a course's lock file that names who holds the course open
// for writing.
#pragma once

#include "model/LUMTRAKRecord.h"

// The lock-file record: never part of a course file, so it has no record
// header.  Names are UTF-16 in every build, so wide and 8-bit programs read
// each other's lock files.
class LUMTRAKUserShare {
public:
#pragma pack(push, 1)
    struct Data {
        uint32_t uSize;
        uint32_t uVersion;
        uint32_t dtDate;
        uint32_t dtTime;
        LUMTRAKWText<512> tUserName;
        LUMTRAKWText<512> tComputerName;
    };
#pragma pack(pop)
    static constexpr uint32_t Size = 2064;
    static constexpr uint32_t Version = 1;

    // The current user on this computer, now.
    LUMTRAKUserShare();
    // A record for the names and stamp given (empty names become the "Unknown" texts).
    LUMTRAKUserShare(const QLXString& tUser, const QLXString& tComputer, uint32_t dtDate, uint32_t dtTime);
    LUMTRAKUserShare(const LUMTRAKUserShare& rOther);
    LUMTRAKUserShare& operator=(const LUMTRAKUserShare&) = delete;
    virtual ~LUMTRAKUserShare();

    // The holder in a lock file's bytes, or null when there is none (too
    // short, another size or version).  The caller owns the result.
    static LUMTRAKUserShare* FromBytes(const void* pBytes, size_t iLength);
    const void* Bytes() const noexcept { return &d; }

    QLXString UserName() const;
    QLXString ComputerName() const;

    Data d;

private:
    void Init(const QLXString& tUser, const QLXString& tComputer, uint32_t dtDate, uint32_t dtTime);
};

static_assert(sizeof(LUMTRAKUserShare::Data) == 2064);
static_assert(offsetof(LUMTRAKUserShare::Data, uVersion) == 4);
static_assert(offsetof(LUMTRAKUserShare::Data, dtDate) == 8);
static_assert(offsetof(LUMTRAKUserShare::Data, dtTime) == 12);
static_assert(offsetof(LUMTRAKUserShare::Data, tUserName) == 16);
static_assert(offsetof(LUMTRAKUserShare::Data, tComputerName) == 1040);
