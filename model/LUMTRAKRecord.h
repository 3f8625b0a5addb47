// The base of every course record and the record-level input and output.
//
// Text rule of the model, in both builds (wide for the main programs, 8-bit
// for the conduit):
// - record texts are wide (wchar_t, std::wstring, LUMTRAKWText) whatever the
//   build, and a course file's bytes are the same from either build;
// - messages, formats, locations and paths are the build's type (TCHAR,
//   QLXString, TEXT()); a record text shown in one is converted first;
// - every conversion goes through the framework's one converter
//   (QLXStringToW / QLXStringFromW, framework/core/QLXStr.h), which in the
//   8-bit build uses the system's ANSI code page, as older 8-bit records do.
//
// A course file is a sequence of records, each beginning with an 8-byte
// header (size including the header, type).  Every record class keeps its
// record as one byte-packed image so the image is written and read in one
// piece.  Course-file text is always 16-bit UTF-16, whatever the build's
// character mode.
//
// Images are packed, so many fields lie at odd offsets.  Numbers are read
// through the packed members (the compiler emits unaligned loads); text
// fields are LUMTRAKWText byte arrays that are only ever copied with memcpy,
// never read through a wchar_t pointer into the image.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"

static_assert(sizeof(wchar_t) == 2, "course files hold 16-bit characters");
static_assert(std::endian::native == std::endian::little, "record images are little-endian");

// What the records read from and write to: the course file stream, a memory
// stream in tests.  ReadBytes returns how many bytes were delivered; fewer
// than asked means end of data or an error (GetLastError tells).
class LUMTRAKRecordStream {
public:
    virtual ~LUMTRAKRecordStream();
    virtual uint32_t ReadBytes(void* pDestination, uint32_t n) = 0;
    // The same into a block that holds zeros already: a stream may leave
    // its zero bytes untouched.
    virtual uint32_t ReadBytesOverZeros(void* pDestination, uint32_t n) { return ReadBytes(pDestination, n); }
    virtual void WriteBytes(const void* pSource, uint32_t n) = 0;
    // Bytes certainly left to read, or UINT64_MAX when the stream cannot know
    // (a compressed stream can expand a short file).
    virtual uint64_t Remaining() const { return UINT64_MAX; }
};

// The records over any stream with ReadBytes and WriteBytes of that shape,
// such as the course file stream: LUMTRAKRecordStreamOf<LUMTRAKFileStream>.
template <class S>
class LUMTRAKRecordStreamOf : public LUMTRAKRecordStream {
public:
    explicit LUMTRAKRecordStreamOf(S& rStream) : r(rStream) {}
    uint32_t ReadBytes(void* pDestination, uint32_t n) override
    {
        return static_cast<uint32_t>(r.ReadBytes(static_cast<uint8_t*>(pDestination), n));
    }
    uint32_t ReadBytesOverZeros(void* pDestination, uint32_t n) override
    {
        if constexpr (requires { r.ReadBytesOverZeros(pDestination, n); })
            return static_cast<uint32_t>(r.ReadBytesOverZeros(pDestination, n));
        else
            return ReadBytes(pDestination, n);
    }
    void WriteBytes(const void* pSource, uint32_t n) override { r.WriteBytes(static_cast<const uint8_t*>(pSource), n); }

private:
    S& r;
};

// A growing memory stream of records.
class LUMTRAKRecordMemStream : public LUMTRAKRecordStream {
public:
    LUMTRAKRecordMemStream() = default;
    explicit LUMTRAKRecordMemStream(std::vector<uint8_t> vBytes) : vData(std::move(vBytes)) {}
    ~LUMTRAKRecordMemStream() override;

    uint32_t ReadBytes(void* pDestination, uint32_t n) override;
    void WriteBytes(const void* pSource, uint32_t n) override;
    uint64_t Remaining() const override { return vData.size() - iPos; }

    const std::vector<uint8_t>& Bytes() const noexcept { return vData; }
    void Rewind() noexcept { iPos = 0; }

private:
    std::vector<uint8_t> vData;
    size_t iPos = 0;
};

#pragma pack(push, 1)

// A fixed-width UTF-16 field of N characters.  Full fields have no
// terminator: every read is bounded by N.
template <size_t N>
struct LUMTRAKWText {
    static constexpr size_t Chars = N;
    uint8_t by[N * 2];

    wchar_t At(size_t i) const noexcept
    {
        uint16_t c;
        std::memcpy(&c, by + i * 2, 2);
        return static_cast<wchar_t>(c);
    }
    size_t Length() const noexcept
    {
        size_t n = 0;
        while (n < N && At(n) != 0)
            n++;
        return n;
    }
    bool IsEmpty() const noexcept { return At(0) == 0; }
    std::wstring Get() const
    {
        std::wstring t(Length(), L'\0');
        if (!t.empty())
            std::memcpy(t.data(), by, t.size() * 2);
        return t;
    }
    // Copies at most N characters (stopping at a zero) and zero-fills the
    // rest; a cut never parts a surrogate pair.
    void Set(const wchar_t* p, size_t iMax = N) noexcept
    {
        std::memset(by, 0, sizeof(by));
        if (iMax > N)
            iMax = N;
        size_t n = 0;
        wchar_t cLast = 0;
        while (p && n < iMax && p[n] != 0)
            cLast = p[n++];
        // the first half of a pair whose second the cut leaves out goes too
        if (n == iMax && cLast >= 0xD800 && cLast < 0xDC00)
            n--;
        if (n)
            std::memcpy(by, p, n * 2);
    }
    void Set(const std::wstring& t) noexcept { Set(t.c_str()); }
    void Clear() noexcept { std::memset(by, 0, sizeof(by)); }
};

// A fixed-width 8-bit text field of older record versions.
template <size_t N>
struct LUMTRAKAText {
    static constexpr size_t Chars = N;
    char by[N];
};

// The header that begins every record.
struct LUMTRAKRecordHeader {
    uint32_t uSize;
    uint32_t uType;
};

#pragma pack(pop)

static_assert(sizeof(LUMTRAKRecordHeader) == 8);
static_assert(offsetof(LUMTRAKRecordHeader, uType) == 4);

// Record types of a course file.
enum : uint32_t {
    LUMTRAKRecordEnd = 0,
    LUMTRAKRecordHeaderV1 = 1,
    LUMTRAKRecordTaskV1 = 2,
    LUMTRAKRecordStudentV1 = 3,
    LUMTRAKRecordTaskV2 = 5,
    LUMTRAKRecordCurrElemOld = 6,
    LUMTRAKRecordGridElemOld = 7,
    LUMTRAKRecordHeading = 8,
    LUMTRAKRecordTrain = 9,
    LUMTRAKRecordCourseHeader = 10,
    LUMTRAKRecordTask = 11,
    LUMTRAKRecordStudent = 12,
    LUMTRAKRecordCurrElem = 13,
    LUMTRAKRecordGridElem = 14,
    LUMTRAKRecordArticOld = 15,
    LUMTRAKRecordArtic = 16,
    LUMTRAKRecordGapElemOld = 17,
    LUMTRAKRecordGapElem = 18,
    LUMTRAKRecordSeg = 19,
    LUMTRAKRecordStudSet = 20,
    LUMTRAKRecordAsgnElemOld = 21,
    LUMTRAKRecordAsgnElem = 22,
    LUMTRAKRecordRuleElemOld = 24,
    LUMTRAKRecordRuleElem = 25,
    LUMTRAKRecordTaskMapItemOld = 26,
    LUMTRAKRecordTaskMapItem = 27,
};

class LUMTRAKTask;
class LUMTRAKStudent;
class LUMTRAKSeg;
class LUMTRAKTrain;

// What records with per-task values need of their course: the lists their
// values pair with by position.  The course object derives from it.
class LUMTRAKRecordCourse {
public:
    virtual ~LUMTRAKRecordCourse();

    // The course's assignment elements in course order, by id (grades pair with them).
    virtual size_t AsgnElemCount() const { return 0; }
    virtual uint32_t AsgnElemId(size_t i) const;
    // The header's task-numbering mode (0 sequential, 1 padded outline, 2 outline).
    virtual uint8_t TaskNumbering() const { return 0; }
    // Whether no standards element of one kind (a LUMTRAKTask::RefArtic ..
    // RefRule bit) holds a nonzero value for the task; the course answers for
    // the element kinds it keeps.
    virtual bool ElemRefEmpty(uint32_t uKind, uint32_t uTaskId) const;

    std::vector<LUMTRAKTask*> vTasks;
    std::vector<LUMTRAKStudent*> vStudents;
    std::vector<LUMTRAKSeg*> vSegs;
    std::vector<LUMTRAKTrain*> vTrains;

    // The tasks' ids in course order, kept while a load or a save runs, so
    // that the records pairing a value with every task take their keys from
    // one list instead of visiting every task object (LUMTRAKTaskIds reads
    // them).  Keep takes the ids of vTasks; Follow adds those of tasks
    // appended since; Drop forgets them.
    void TaskIdsKeep();
    void TaskIdsFollow();
    void TaskIdsDrop() noexcept;
    // The kept ids when they are those of vTasks, else null.
    const std::vector<uint32_t>* TaskIdsKept() const noexcept
    {
        return bTaskIdsKept && vTaskIds.size() == vTasks.size() ? &vTaskIds : nullptr;
    }
    // Whether the kept ids never fall in course order (as after a load).
    bool TaskIdsKeptRising() const noexcept { return bTaskIdsRising; }

private:
    std::vector<uint32_t> vTaskIds;
    bool bTaskIdsKept = false;
    bool bTaskIdsRising = true;
};

// Checks a record's stated variable length once its fixed part is read:
// throws the record kind's own error when the length cannot be right.
using LUMTRAKVarCheck = std::function<void(const void* pImage, uint32_t uVarLength)>;

// Where a comparison of two courses reports its differences: the report
// file (each line ends with CR LF).
class LUMTRAKCompareReport {
public:
    virtual ~LUMTRAKCompareReport();
    virtual void Write(const std::wstring& tLine) = 0;
};

class QLXWinFile;

// The report file of a comparison.
class LUMTRAKCompareFile : public LUMTRAKCompareReport {
public:
    explicit LUMTRAKCompareFile(QLXWinFile& rFile) : r(rFile) {}
    void Write(const std::wstring& tLine) override;

private:
    QLXWinFile& r;
};

class LUMTRAKRecord {
public:
    virtual ~LUMTRAKRecord();
    virtual uint32_t RecordId() const = 0;
    virtual std::wstring KeyString(wchar_t cSeparator) const = 0;
    virtual void Write(LUMTRAKRecordStream& rStream);

    // Record input and output.
    static uint32_t ReadData(LUMTRAKRecordStream& rStream, LUMTRAKRecordHeader& rHeader);
    // bZeroed: the image holds zeros already (see ReadBytesOverZeros).
    static void Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader, void* pImage,
                     uint32_t uExpectedSize, bool bZeroed = false);
    // The variable block is allocated only after pCheck accepted its length
    // and is filled as it arrives, so a corrupt size never allocates much.
    static void ReadVarSize(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader, void* pImage,
                            uint32_t uFixedSize, std::vector<uint8_t>& vVarData, const LUMTRAKVarCheck& pCheck);
    static void WriteFixed(LUMTRAKRecordStream& rStream, void* pImage, uint32_t uSize, uint32_t uType);
    static void WriteFixedVar(LUMTRAKRecordStream& rStream, void* pImage, uint32_t uFixedSize, uint32_t uType,
                              const void* pVarData, uint32_t uVarLength);

    // Widens old 8-bit text: at most n characters of the converted text, the
    // rest of the n characters zero.  The 8-bit text is read up to its zero or
    // iSourceMax bytes, whichever comes first.
    static void TextFromANSI(void* pField, const char* pText, size_t iSourceMax, size_t n);
    template <size_t N, size_t M>
    static void TextFromANSI(LUMTRAKWText<N>& rField, const LUMTRAKAText<M>& rOld, size_t n = N)
    {
        TextFromANSI(rField.by, rOld.by, M, n < N ? n : N);
    }
    // Narrows a text into an old 8-bit field: converted whole, then cut to
    // iWidth bytes, the rest zero (a text that fills the field has no zero).
    static void TextToANSI(char* pField, const wchar_t* pText, size_t iWidth);
    template <size_t M, size_t N>
    static void TextToANSI(LUMTRAKAText<M>& rField, const LUMTRAKWText<N>& rText)
    {
        TextToANSI(rField.by, rText.Get().c_str(), M);
    }

    // Key text: each appends one value and the separator.
    static void KeyAppendBool(std::wstring& t, bool b, wchar_t cSeparator);
    static void KeyAppendDate(std::wstring& t, uint32_t uDate, wchar_t cSeparator);
    static void KeyAppendDateTime(std::wstring& t, uint32_t uDate, uint32_t uTime, wchar_t cSeparator);
    static void KeyAppendNumber(std::wstring& t, int32_t iValue, wchar_t cSeparator);
    static void KeyAppendText(std::wstring& t, const wchar_t* pText, wchar_t cSeparator);
    static void KeyAppendString(std::wstring& t, const std::wstring& tValue, wchar_t cSeparator);
    template <size_t N>
    static void KeyAppendText(std::wstring& t, const LUMTRAKWText<N>& rField, wchar_t cSeparator)
    {
        KeyAppendString(t, rField.Get(), cSeparator);
    }

    // Comparison of two records field by field: each clears bEqual and
    // reports a line on a difference.
    static void CompareBegin(bool& bEqual);
    static void CompareText(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                            const wchar_t* pKind, const wchar_t* pField, const std::wstring& t1,
                            const std::wstring& t2);
    static void CompareTextANSI(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                                const wchar_t* pKind, const wchar_t* pField, const std::string& t1,
                                const std::string& t2);
    static void CompareNumber(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                              const wchar_t* pKind, const wchar_t* pField, uint32_t u1, uint32_t u2);
    static void CompareBytes(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                             const wchar_t* pKind, const wchar_t* pField, const void* p1, const void* p2,
                             size_t iLength);
    static void CompareReport(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                              const wchar_t* pKind, const wchar_t* pField, const std::wstring& t1,
                              const std::wstring& t2);
};
