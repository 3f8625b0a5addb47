/*
 * Moves course records between byte streams and packed images, and builds their key texts and
 * difference lines. Reading takes two steps: ReadData fetches the header, then Read or ReadVarSize
 * is handed that header and fetches only the bytes after it. Writing puts the header into the
 * image first and sends it from there. The thread's last error links a stream to these readers: it
 * is cleared before a read and explains a short count afterwards. Errors are thrown as pointers to
 * QLXFatalError, so a handler has to catch the pointer type.
 */
#include "model/LUMTRAKRecord.h"

#include <algorithm>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXTime.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"

LUMTRAKRecordStream::~LUMTRAKRecordStream() = default;

LUMTRAKRecordMemStream::~LUMTRAKRecordMemStream() = default;

// Delivers what is there, even if less than asked: with 10 bytes held and iPos at 8, a request for
// 4 copies 2, moves iPos to 10 and returns 2.
uint32_t LUMTRAKRecordMemStream::ReadBytes(void* pDestination, uint32_t n)
{
    size_t iCount = std::min<size_t>(n, vData.size() - iPos);
    if (iCount)
        std::memcpy(pDestination, vData.data() + iPos, iCount);
    iPos += iCount;
    // ReadError picks this code up after a short read.
    if (iCount < n)
        ::SetLastError(ERROR_HANDLE_EOF);
    return static_cast<uint32_t>(iCount);
}

// Appends at the end whatever the read position, which stays where it is. The source must not lie
// inside vData, since the insertion may move the block.
void LUMTRAKRecordMemStream::WriteBytes(const void* pSource, uint32_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(pSource);
    vData.insert(vData.end(), p, p + n);
}

LUMTRAKRecordCourse::~LUMTRAKRecordCourse() = default;

// The base class counts no assignment elements, so no index is valid here; a course that overrides
// AsgnElemCount has to override this too.
uint32_t LUMTRAKRecordCourse::AsgnElemId(size_t i) const
{
    throw new QLXFatalError(TEXT("LUMTRAKRecordCourse::AsgnElemId()"), TEXT("No assignment element: %u"),
                            static_cast<unsigned>(i));
}

bool LUMTRAKRecordCourse::ElemRefEmpty(uint32_t, uint32_t) const
{
    return true;
}

LUMTRAKRecord::~LUMTRAKRecord() = default;

void LUMTRAKRecord::Write(LUMTRAKRecordStream&)
{
    throw new QLXFatalError(TEXT("LUMTRAKRecord::Write()"), TEXT("Illegal Invocation"));
}

namespace {

// A short read: the stream's error, or end of data when it left none.
QLXOSCode ReadError() noexcept
{
    // Meaningful only if the last error was set to 0 before the read; otherwise an older,
    // unrelated error would be reported.
    const QLXOSCode e = QLXLastError();
    return e.Int() != 0 ? e : QLXCode(ERROR_HANDLE_EOF);
}

} // namespace

uint32_t LUMTRAKRecord::ReadData(LUMTRAKRecordStream& rStream, LUMTRAKRecordHeader& rHeader)
{
    ::SetLastError(0);
    // End of data throws here as well; it is not signalled by a return value.
    if (rStream.ReadBytes(&rHeader, sizeof(rHeader)) != sizeof(rHeader)) {
        const QLXOSCode e = ReadError();
        throw new QLXFatalError(e, TEXT("LUMTRAKRecord::ReadData()"), TEXT("Unable to read data: %d"), e.Int());
    }
    return rHeader.uType;
}

void LUMTRAKRecord::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader, void* pImage,
                         uint32_t uExpectedSize, bool bZeroed)
{
    // The stated size includes the 8 header bytes, so a 40-byte image needs uSize 40 and leaves 32
    // bytes to read.
    if (rHeader.uSize != uExpectedSize)
        throw new QLXFatalError(TEXT("LUMTRAKRecord::Read()"), TEXT("Data Size Mismatch: %d, %d"),
                                static_cast<int>(rHeader.uSize), static_cast<int>(uExpectedSize));
    std::memcpy(pImage, &rHeader, sizeof(rHeader));
    uint32_t n = uExpectedSize - sizeof(rHeader);
    ::SetLastError(0);
    uint8_t* pRest = static_cast<uint8_t*>(pImage) + sizeof(rHeader);
    // A caller passing bZeroed must really hand over zeros: a stream that skips zero bytes would
    // leave old contents standing in the image.
    if ((bZeroed ? rStream.ReadBytesOverZeros(pRest, n) : rStream.ReadBytes(pRest, n)) != n) {
        const QLXOSCode e = ReadError();
        throw new QLXFatalError(e, TEXT("LUMTRAKRecord::Read()"), TEXT("Unable to read data: %d"), e.Int());
    }
}

void LUMTRAKRecord::ReadVarSize(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader, void* pImage,
                                uint32_t uFixedSize, std::vector<uint8_t>& vVarData, const LUMTRAKVarCheck& pCheck)
{
    // Emptied first, so a reused vector holds nothing of an earlier record when this one has no
    // variable part or fails.
    vVarData.clear();
    // Keeps the subtraction for uRest from wrapping: a size of 20 with a fixed part of 24 would
    // otherwise give 4294967292.
    if (rHeader.uSize < uFixedSize)
        throw new QLXFatalError(TEXT("LUMTRAKRecord::ReadVarSize()"), TEXT("Data Size Mismatch: %u, %u"),
                                static_cast<unsigned>(rHeader.uSize), static_cast<unsigned>(uFixedSize));
    std::memcpy(pImage, &rHeader, sizeof(rHeader));
    uint32_t n = uFixedSize - sizeof(rHeader);
    ::SetLastError(0);
    if (rStream.ReadBytes(static_cast<uint8_t*>(pImage) + sizeof(rHeader), n) != n) {
        const QLXOSCode e = ReadError();
        throw new QLXFatalError(e, TEXT("LUMTRAKRecord::ReadVarSize()"), TEXT("Unable to read fixed data: %d"),
                                e.Int());
    }
    uint32_t uRest = rHeader.uSize - uFixedSize;
    // Runs after the fixed part is in the image, so the check can compare the length with fields
    // stored there. An empty function skips it.
    if (pCheck)
        pCheck(pImage, uRest);
    if (uRest == 0)
        return;
    // A stream that cannot tell returns UINT64_MAX and passes; the chunked loop then limits what a
    // wrong size can allocate.
    if (uRest > rStream.Remaining())
        throw new QLXFatalError(TEXT("LUMTRAKRecord::ReadVarSize()"), TEXT("Unable to read variable data: %u, %u, %d"),
                                static_cast<unsigned>(n), static_cast<unsigned>(uRest),
                                static_cast<int>(ERROR_HANDLE_EOF));
    // Grows with what arrives: the stream cannot always say what is left.
    constexpr uint32_t uChunk = 64 * 1024;
    uint32_t uDone = 0;
    // A rest of 150000 bytes arrives as 65536, 65536 and 18928. The data pointer is taken anew
    // after each resize, which may move the block.
    while (uDone < uRest) {
        uint32_t uPart = std::min(uChunk, uRest - uDone);
        vVarData.resize(uDone + uPart);
        ::SetLastError(0);
        // resize gave zeros
        if (rStream.ReadBytesOverZeros(vVarData.data() + uDone, uPart) != uPart) {
            // Fetched before the vector is cleared, so that nothing in between can change the last
            // error. Clearing keeps a half-filled block from the caller.
            const QLXOSCode e = ReadError();
            vVarData.clear();
            throw new QLXFatalError(e, TEXT("LUMTRAKRecord::ReadVarSize()"),
                                    TEXT("Unable to read variable data: %u, %u, %d"), static_cast<unsigned>(n),
                                    static_cast<unsigned>(uRest), e.Int());
        }
        uDone += uPart;
    }
}

// Overwrites the first 8 bytes of the caller's image, which must therefore be writable and reserve
// them for the header.
void LUMTRAKRecord::WriteFixed(LUMTRAKRecordStream& rStream, void* pImage, uint32_t uSize, uint32_t uType)
{
    LUMTRAKRecordHeader h{uSize, uType};
    std::memcpy(pImage, &h, sizeof(h));
    rStream.WriteBytes(pImage, uSize);
}

void LUMTRAKRecord::WriteFixedVar(LUMTRAKRecordStream& rStream, void* pImage, uint32_t uFixedSize, uint32_t uType,
                                  const void* pVarData, uint32_t uVarLength)
{
    // The header states the total: 24 fixed and 10 variable bytes give 34, from which ReadVarSize
    // gets the 10 back. The sum must fit in 32 bits.
    LUMTRAKRecordHeader h{uFixedSize + uVarLength, uType};
    std::memcpy(pImage, &h, sizeof(h));
    rStream.WriteBytes(pImage, uFixedSize);
    if (uVarLength)
        rStream.WriteBytes(pVarData, uVarLength);
}

// Here n counts characters, so the field must have room for n * 2 bytes.
void LUMTRAKRecord::TextFromANSI(void* pField, const char* pText, size_t iSourceMax, size_t n)
{
    std::memset(pField, 0, n * 2);
    size_t iLength = 0;
    // The bound is tested first because a full old field has no zero to stop at.
    while (iLength < iSourceMax && pText[iLength] != 0)
        iLength++;
    if (iLength == 0 || n == 0)
        return;
    std::wstring t = QLXStringFromANSI(std::string(pText, iLength));
    std::memcpy(pField, t.data(), std::min(t.size(), n) * 2);
}

void LUMTRAKRecord::TextToANSI(char* pField, const wchar_t* pText, size_t iWidth)
{
    const std::string s = QLXStringToANSI(pText != nullptr ? pText : L"");
    std::memset(pField, 0, iWidth);
    std::memcpy(pField, s.data(), std::min(s.size(), iWidth));
}

void LUMTRAKRecord::KeyAppendBool(std::wstring& t, bool b, wchar_t cSeparator)
{
    t += b ? L'1' : L'0';
    t += cSeparator;
}

void LUMTRAKRecord::KeyAppendNumber(std::wstring& t, int32_t iValue, wchar_t cSeparator)
{
    // The longest value, -2147483648, takes 11 characters and fits the limit of 16.
    t += QLXStringFormatW(16, L"%d", iValue);
    t += cSeparator;
}

// A null text still adds its separator, so later values keep their place: true, 5 and null with a
// semicolon give "1;5;;".
void LUMTRAKRecord::KeyAppendText(std::wstring& t, const wchar_t* pText, wchar_t cSeparator)
{
    if (pText)
        t += pText;
    t += cSeparator;
}

void LUMTRAKRecord::KeyAppendString(std::wstring& t, const std::wstring& tValue, wchar_t cSeparator)
{
    t += tValue;
    t += cSeparator;
}

void LUMTRAKRecord::KeyAppendDate(std::wstring& t, uint32_t uDate, wchar_t cSeparator)
{
    TCHAR tDate[QLXDate::TextChars];
    t += QLXStringToW(QLXDate::FromValue(uDate).Text(tDate));
    t += cSeparator;
}

// Date and time are joined by a space and share one separator, so they count as one value of the
// key.
void LUMTRAKRecord::KeyAppendDateTime(std::wstring& t, uint32_t uDate, uint32_t uTime, wchar_t cSeparator)
{
    TCHAR tDate[QLXDate::TextChars];
    TCHAR tTime[QLXTime::TextChars];
    t += QLXStringToW(QLXDate::FromValue(uDate).Text(tDate));
    t += L' ';
    t += QLXStringToW(QLXTime::FromValue(uTime).Text(tTime));
    t += cSeparator;
}

LUMTRAKCompareReport::~LUMTRAKCompareReport() = default;

// Written whole: the file's Printf would cut a long list of differing bytes.
void LUMTRAKCompareFile::Write(const std::wstring& tLine)
{
    r.Write(QLXStringFromW(tLine).c_str());
}

// Call this before the first comparison of a record: the other functions only clear bEqual, so one
// difference outlasts later matches.
void LUMTRAKRecord::CompareBegin(bool& bEqual)
{
    bEqual = true;
}

void LUMTRAKRecord::CompareText(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                                const wchar_t* pKind, const wchar_t* pField, const std::wstring& t1,
                                const std::wstring& t2)
{
    if (t1 != t2)
        CompareReport(bEqual, pReport, pA, pB, pKind, pField, t1, t2);
}

void LUMTRAKRecord::CompareTextANSI(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA,
                                    const wchar_t* pB, const wchar_t* pKind, const wchar_t* pField,
                                    const std::string& t1, const std::string& t2)
{
    // The bytes themselves are compared; widening serves only the report line.
    if (t1 == t2)
        return;
    auto wide = [](const std::string& t) {
        // One character more than the text keeps the buffer from being empty for an empty text.
        std::vector<uint8_t> v((t.size() + 1) * 2);
        TextFromANSI(v.data(), t.data(), t.size(), t.size());
        std::wstring w(t.size(), L'\0');
        std::memcpy(w.data(), v.data(), t.size() * 2);
        return w.substr(0, w.find(L'\0'));
    };
    CompareReport(bEqual, pReport, pA, pB, pKind, pField, wide(t1), wide(t2));
}

void LUMTRAKRecord::CompareNumber(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                                  const wchar_t* pKind, const wchar_t* pField, uint32_t u1, uint32_t u2)
{
    if (u1 != u2)
        CompareReport(bEqual, pReport, pA, pB, pKind, pField, QLXStringFormatW(16, L"%u", u1),
                      QLXStringFormatW(16, L"%u", u2));
}

// Lists only the differing offsets, in hex: 00 01 02 03 against 00 ff 02 04 gives "[1]:01,[3]:03"
// and "[1]:ff,[3]:04". Both blocks must hold iLength bytes.
void LUMTRAKRecord::CompareBytes(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                                 const wchar_t* pKind, const wchar_t* pField, const void* p1, const void* p2,
                                 size_t iLength)
{
    const uint8_t* b1 = static_cast<const uint8_t*>(p1);
    const uint8_t* b2 = static_cast<const uint8_t*>(p2);
    std::wstring t1, t2;
    for (size_t i = 0; i < iLength; i++) {
        if (b1[i] == b2[i])
            continue;
        if (!t1.empty()) {
            t1 += L',';
            t2 += L',';
        }
        t1 += QLXStringFormatW(32, L"[%d]:%02x", static_cast<int>(i), b1[i]);
        t2 += QLXStringFormatW(32, L"[%d]:%02x", static_cast<int>(i), b2[i]);
    }
    // Every difference adds text to t1, so an empty t1 means the blocks are equal.
    if (!t1.empty())
        CompareReport(bEqual, pReport, pA, pB, pKind, pField, t1, t2);
}

void LUMTRAKRecord::CompareReport(bool& bEqual, LUMTRAKCompareReport* pReport, const wchar_t* pA, const wchar_t* pB,
                                  const wchar_t* pKind, const wchar_t* pField, const std::wstring& t1,
                                  const std::wstring& t2)
{
    bEqual = false;
    // Values can be long (byte lists): the line is sized to hold them all.
    size_t iMax = 64 + t1.size() + t2.size() + ::lstrlenW(pA) + ::lstrlenW(pB) + ::lstrlenW(pKind) +
                  ::lstrlenW(pField);
    std::wstring tLine = QLXStringFormatW(iMax, L"Error,\"%s\",\"%s\",\"%s\",\"%s\",\"'%s'!='%s'\"", pA, pB, pKind,
                                          pField, t1.c_str(), t2.c_str());
    // Without a report the line goes to the error log, passed as an argument to "%s" so that a
    // percent sign in a record text is not read as a format.
    if (pReport)
        pReport->Write(tLine + L"\r\n");
    else
        QLXFileLogErr(TEXT("%s"), QLXStringFromW(tLine).c_str());
}
