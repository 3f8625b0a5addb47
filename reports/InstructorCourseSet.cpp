/*
 * Keeps a sorted set of string pairs without duplicates and moves it to and from a comma-separated
 * file picked by name. Add, Delete and Contains go through the one case-blind ordering, so that
 * ordering alone decides which entries count as equal. Load checks the name, finds the file, asks
 * before it drops entries and then adds record by record. Save checks the name, makes the folder,
 * asks before it overwrites and leaves the disk work to Write, whose exceptions come back to Save
 * to be shown.
 */
#include "reports/InstructorCourseSet.h"

#include <iterator>
#include <memory>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXCSVFile.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"

namespace {

const TCHAR* const kSetFolder = TEXT("InstructorCourseSets");

// Ordinal comparison ignores the locale, so the set has the same order under any language setting.
// The API answers with its CSTR_ codes, turned here into -1, 0 or 1.
int SetCompareNoCase(const TCHAR* a, const TCHAR* b) noexcept
{
    const int i = ::CompareStringOrdinal(a, -1, b, -1, TRUE);
    return i == CSTR_LESS_THAN ? -1 : i == CSTR_GREATER_THAN ? 1 : 0;
}

// The one byte of a character in the ANSI code page, which the set file's
// reader takes it back through; false when the code page has no byte of its
// own for it.
bool AnsiByte(TCHAR c, char& b) noexcept
{
    // Characters below 0x80 stand for themselves, so plain text needs no API call.
    if (static_cast<unsigned>(c) < 0x80) {
        b = static_cast<char>(c);
        return true;
    }
    const WCHAR w = static_cast<WCHAR>(c);
    const UINT uCodePage = ::GetACP();
    // For these two code pages the API accepts neither the best-fit flag nor the defaulted
    // pointer, so there the byte count alone has to decide.
    const bool bStrict = uCodePage != CP_UTF8 && uCodePage != 54936;
    BOOL bDefaulted = FALSE;
    char a[4] = {};
    const int n = ::WideCharToMultiByte(CP_ACP, bStrict ? WC_NO_BEST_FIT_CHARS : 0, &w, 1, a, sizeof(a), nullptr,
                                        bStrict ? &bDefaulted : nullptr);
    // A count of 2 or more means a multi-byte character and 0 a failed call. U+00E9 gives one byte
    // in code page 1252 and passes; in UTF-8 it gives two and is refused.
    if (n != 1 || bDefaulted)
        return false;
    b = a[0];
    return true;
}

// One field as the set file holds it: quoted when it must be, quotes doubled,
// one byte a character in the ANSI code page.  The text is known to fit it.
void SetFieldAppend(std::string& s, const TCHAR* pText)
{
    const std::basic_string<TCHAR> t(pText);
    // A field a"b,c is written as "a""b,c"; a field without quote, comma or line break goes out
    // bare.
    const bool bQuoted = t.find_first_of(TEXT("\n\r\",")) != std::basic_string<TCHAR>::npos;
    if (bQuoted)
        s += '"';
    for (TCHAR c : t) {
        if (c == TEXT('"'))
            s += '"';
        // AnsiByte leaves b alone when it fails; Write has already run the text through Fits8Bits,
        // so the question mark is only a starting value.
        char b = '?';
        AnsiByte(c, b);
        s += b;
    }
    if (bQuoted)
        s += '"';
}

bool Fits8Bits(const TCHAR* p) noexcept
{
    for (char b = 0; *p != 0; ++p)
        if (!AnsiByte(*p, b))
            return false;
    return true;
}

} // namespace

InstructorCourseSet::~InstructorCourseSet() = default;

bool InstructorCourseSet::Less::operator()(const StringPair& a, const StringPair& b) const noexcept
{
    // The second text only breaks ties of the first. ("abc", "x") and ("ABC", "X") are neither
    // less than the other, so the set takes them for one entry.
    const int i = SetCompareNoCase(a.First(), b.First());
    if (i != 0)
        return i < 0;
    return SetCompareNoCase(a.Second(), b.Second()) < 0;
}

void InstructorCourseSet::Add(const TCHAR* pFirst, const TCHAR* pSecond)
{
    // When an equal entry is present, insert changes nothing and the spelling that came first
    // stays.
    setEntries.insert(StringPair(pFirst, pSecond));
}

void InstructorCourseSet::Delete(const TCHAR* pFirst, const TCHAR* pSecond)
{
    setEntries.erase(StringPair(pFirst, pSecond));
}

bool InstructorCourseSet::Contains(const TCHAR* pFirst, const TCHAR* pSecond) const
{
    return setEntries.count(StringPair(pFirst, pSecond)) != 0;
}

const StringPair& InstructorCourseSet::Item(size_t iIndex) const
{
    if (iIndex >= setEntries.size())
        throw new QLXFatalError(TEXT("InstructorCourseSet::Item()"), TEXT("uIndex>=Count()"));
    // Set iterators move one entry at a time, so the cost grows with the index. The reference
    // holds until that entry is deleted or the set is cleared.
    return *std::next(setEntries.begin(), static_cast<std::ptrdiff_t>(iIndex));
}

QLXString InstructorCourseSet::Folder()
{
    return QLXWinFile::PathSplice(lumtrakPathToFiles(), kSetFolder);
}

QLXString InstructorCourseSet::PathOf(const TCHAR* pName)
{
    return QLXWinFile::PathSplice(Folder(), pName);
}

void InstructorCourseSet::ListNames(std::vector<QLXString>& vNames)
{
    vNames.clear();
    QLXFileList list(QLXWinFile::PathSplice(Folder(), TEXT("*")).c_str());
    list.Rebuild();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i)
        vNames.push_back(QLXWinFile::RemovePath(list.Element(i)));
}

bool InstructorCourseSet::NameUsable(const TCHAR* pName) noexcept
{
    // Null is tested first, and shown as empty text below, since %s needs a real string.
    if (pName != nullptr && QLXWinFile::IsLegalFileName(pName))
        return true;
    pQLXApp->Error(TEXT("Not a Legal File Name: '%s'"), pName != nullptr ? pName : TEXT(""));
    return false;
}

void InstructorCourseSet::Load(const TCHAR* pName)
{
    if (!NameUsable(pName))
        return;
    try {
        const QLXString tPath = PathOf(pName);
        if (!QLXWinFile::Exists(tPath.c_str())) {
            pQLXApp->Error(TEXT("Instructor Course Set File Not Found: %s"), pName);
            return;
        }
        // The question comes only when there are entries to lose, and before Clear, so a refusal
        // leaves the set as it was.
        if (!setEntries.empty() && !pQLXApp->AreYouSure(TEXT("Clear Instructor Course Set And Load From File: %s"), pName))
            return;
        // From here on the old entries are gone; a read error further down leaves the records
        // added before it.
        Clear();
        QLXCSVFile csv(false, TEXT(','));
        csv.Open(tPath.c_str(), true);
        for (;;) {
            bool bError = false;
            // A null record without an error is the end of the file, which is why bError is tested
            // first.
            std::unique_ptr<QLXCSVRecord> p(csv.RecordRead(bError));
            if (bError) {
                pQLXApp->Error(TEXT("Error Reading Instructor Course File: %s, %s"), pName,
                               csv.ErrorText() != nullptr ? csv.ErrorText() : TEXT(""));
                break;
            }
            if (!p)
                break;
            // Missing fields count as empty: a record holding only x adds the pair ("x", "").
            const QLXString tFirst = p->Count() > 0 ? p->Field(0).Value() : QLXString();
            const QLXString tSecond = p->Count() > 1 ? p->Field(1).Value() : QLXString();
            Add(tFirst.c_str(), tSecond.c_str());
        }
        csv.Close();
    } catch (QLXFatalError* e) {
        pQLXApp->Error(TEXT("Error Reading Instructor Course Set: %s, %s:%s"), pName, e->Location(), e->Message());
        QLXErrorEnd(e);
    } catch (...) {
        QLXErrorEnd(QLXErrorCurrent(TEXT("InstructorCourseSet::Load()"), TEXT("Uncaught exception")));
        pQLXApp->Error(TEXT("Error Reading Instructor Course Set: %s"), pName);
    }
}

void InstructorCourseSet::Write(const QLXString& tPath) const
{
    static const TCHAR* const kLocation = TEXT("InstructorCourseSet::Save()");
    // The whole text is built in memory first, so a refused character throws before a temporary
    // file exists.
    std::string s;
    for (const StringPair& r : setEntries) {
        for (const TCHAR* p : {r.First(), r.Second()})
            if (!Fits8Bits(p))
                throw new QLXFatalError(kLocation, TEXT("Not an 8-bit text: %s"), p);
        SetFieldAppend(s, r.First());
        s += ',';
        SetFieldAppend(s, r.Second());
        s += "\r\n";
    }
    // The old set stays until the new one is written whole.
    const QLXString tTemp = QLXWinFile::TempFileNameInPath(lumtrakPathToFiles(), TEXT("ics"), 0);
    try {
        {
            // The inner block ends the file object's life before the move, so the file is no
            // longer open when it is renamed.
            QLXWinFile f;
            f.Open(tTemp.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
            if (!s.empty())
                f.Write(s.data(), static_cast<DWORD>(s.size()));
            f.Flush();
            f.Close();
        }
        QLXWinFile::MoveReplace(tPath.c_str(), tTemp.c_str());
    } catch (...) {
        // Only the temporary file is cleared away; the rethrow lets Save report the error.
        if (QLXWinFile::Exists(tTemp.c_str()))
            ::DeleteFile(tTemp.c_str());
        throw;
    }
}

void InstructorCourseSet::Save(const TCHAR* pName)
{
    if (!NameUsable(pName))
        return;
    try {
        const QLXString tPath = PathOf(pName);
        // Made before the write, so that a first save has a folder to move its file into.
        QLXWinFile::CreateDirectoryPath((Folder() + TEXT("\\")).c_str());
        if (QLXWinFile::Exists(tPath.c_str()) &&
            !pQLXApp->AreYouSure(TEXT("Overwrite Existing Instructor Course Set File: %s"), pName))
            return;
        Write(tPath);
    } catch (QLXFatalError* e) {
        pQLXApp->Error(TEXT("Error Saving Instructor Course Set: %s, %s, %s"), pName, e->Location(), e->Message());
        QLXErrorEnd(e);
    } catch (...) {
        QLXErrorEnd(QLXErrorCurrent(TEXT("InstructorCourseSet::Save()"), TEXT("Uncaught exception")));
        pQLXApp->Error(TEXT("Unexpected Error Saving Instructor Course Set: %s"), pName);
    }
}
