#include "platform/hotsync/QLXHandheld.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/QLXStandInLog.h"

namespace qlxhh {

namespace {

constexpr char kMagic[8] = {'Q', 'L', 'X', 'H', 'H', '0', '1', 0};
// The fields fill 28 bytes (8 magic, 4+4+4, 2+2, 4); HeaderBytes pads the rest with zeros.
constexpr size_t kHeaderSize = 32;
// Category 2, attributes 1, id 4 and content size 4 bytes make 11.
constexpr size_t kRecordHead = 11;

void Put16(std::string& s, WORD v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Starts at the highest byte, so 34 12 becomes 0x12 and then 0x1234. The cast keeps bytes from
// 0x80 up from spreading their sign. The caller must make sure that iBytes bytes exist from at
// onwards.
DWORD Get(const std::string& s, size_t at, int iBytes)
{
    DWORD v = 0;
    for (int i = iBytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The field order fixes the offsets 0, 2, 3 and 7 that Read takes the head apart by; change both
// together.
std::string RecordBytes(const Record& r)
{
    std::string s;
    Put16(s, static_cast<WORD>(r.sCategory));
    s += static_cast<char>(r.bAttributes);
    Put32(s, r.dwId);
    Put32(s, static_cast<DWORD>(r.bytes.size()));
    return s + r.bytes;
}

// The creation mode decides whether the file may or must exist, and FILE_APPEND_DATA alone makes
// the write land at the end of the file.
bool WriteAll(const std::string& sPath, DWORD dwCreation, DWORD dwAccess, const std::string& bytes)
{
    HANDLE h = ::CreateFileA(sPath.c_str(), dwAccess, FILE_SHARE_READ, nullptr, dwCreation, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD dw = 0;
    // True needs a complete write and then a successful flush; a short write counts as failure
    // though part of the bytes may be in the file.
    const bool bOk = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &dw, nullptr) &&
                     dw == bytes.size() && ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return bOk;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string ModuleFolder()
{
    const std::string s = ModulePath();
    const size_t i = s.find_last_of('\\');
    return i == std::string::npos ? std::string(".") : s.substr(0, i);
}

} // namespace

// Finds the module by the address of this very function, so inside a DLL it gives the DLL's path
// and not that of the host program. The reference count stays unchanged, so there is no handle to
// free.
std::string ModulePath()
{
    HMODULE h = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&ModulePath), &h);
    char a[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(h, a, MAX_PATH);
    return std::string(a, n);
}

std::string Ini()
{
    return Root() + "\\hotsync.ini";
}

// A missing file, section or key and an empty value all give an empty string, which callers treat
// as not set. Values are cut at 1023 characters.
std::string Setting(const std::string& sSection, const std::string& sKey)
{
    char a[1024] = {};
    ::GetPrivateProfileStringA(sSection.c_str(), sKey.c_str(), "", a, sizeof(a), Ini().c_str());
    return a;
}

// A null pValue deletes the key, and a null pKey deletes the whole section.
void SettingSet(const std::string& sSection, const char* pKey, const char* pValue)
{
    ::WritePrivateProfileStringA(sSection.c_str(), pKey, pValue, Ini().c_str());
}

// Reads four characters without checking, so the caller must have tested the length. "ABCD" gives
// 0x41424344.
DWORD Code(const char* p)
{
    DWORD v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

bool PlainName(const std::string& sName)
{
    // Windows drops a dot or blank at the end of a file name, so such a name would reach a
    // different file.
    if (sName.empty() || sName.size() >= 32 || sName == "." || sName == ".." || sName.back() == '.' ||
        sName.back() == ' ')
        return false;
    for (unsigned char c : sName)
        if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr)
            return false;
    // Device names are reserved with an extension too, so the part before the first dot is
    // compared: "Con.txt" is refused as "con".
    std::string sStem = Lower(sName.substr(0, sName.find('.')));
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "com1", "com2", "com3", "com4", "com5",
        "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    return std::none_of(std::begin(kDevices), std::end(kDevices), [&](const char* p) { return sStem == p; });
}

std::string Home()
{
    const std::string sOwn = ModuleFolder();
    if (::GetFileAttributesA((sOwn + "\\hshost.exe").c_str()) != INVALID_FILE_ATTRIBUTES)
        return sOwn;
    // Read from the ini file beside the module and not through Setting, which needs Root; Root
    // falls back to Home, so that would call itself without end.
    char a[MAX_PATH] = {};
    ::GetPrivateProfileStringA("HotSync", "Folder", "", a, sizeof(a), (sOwn + "\\QLXHotSync.ini").c_str());
    return a[0] != 0 ? std::string(a) : sOwn;
}

std::string Root()
{
    const std::string s = QLXStandInEnv("QLX_HOTSYNC_ROOT");
    return s.empty() ? Home() : s;
}

std::string User()
{
    const std::string s = QLXStandInEnv("QLX_HOTSYNC_USER");
    return s.empty() ? std::string("User") : s;
}

std::string UserFolder(const std::string& sUser)
{
    return Root() + "\\users\\" + sUser;
}

std::string HandheldFolder(const std::string& sUser)
{
    return Root() + "\\handheld\\" + sUser;
}

std::string DatabasePath(const std::string& sUser, const std::string& sName)
{
    return HandheldFolder(sUser) + "\\" + sName;
}

bool MakeFolders(const std::string& sPath)
{
    // Starts behind "C:\", so "C:\a\b" creates "C:\a" here and the full path after the loop.
    // Creation results are ignored because an existing folder fails too; the attribute check at
    // the end decides.
    for (size_t i = sPath.find('\\', 3); i != std::string::npos; i = sPath.find('\\', i + 1))
        ::CreateDirectoryA(sPath.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryA(sPath.c_str(), nullptr);
    const DWORD dw = ::GetFileAttributesA(sPath.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// False means the file can't be opened or its header is wrong. A file that ends inside a record
// still gives true, with the complete records before it and bCut set.
bool Read(const std::string& sPath, Database& rOut)
{
    rOut = Database();
    HANDLE h = ::CreateFileA(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string s;
    char a[65536];
    DWORD n = 0;
    while (::ReadFile(h, a, sizeof(a), &n, nullptr) && n > 0)
        s.append(a, n);
    ::CloseHandle(h);
    if (s.size() < kHeaderSize || s.compare(0, 8, kMagic, 8) != 0)
        return false;
    rOut.header.dwCreator = Get(s, 8, 4);
    rOut.header.dwType = Get(s, 12, 4);
    rOut.header.dwAttributes = Get(s, 16, 4);
    rOut.header.wVersion = static_cast<WORD>(Get(s, 20, 2));
    rOut.header.wCard = static_cast<WORD>(Get(s, 22, 2));
    rOut.header.dwMaxRecordSize = Get(s, 24, 4);
    size_t at = kHeaderSize;
    while (at < s.size()) {
        // The head must be known to be there before its size field is read. Comparing with the
        // bytes left avoids an overflow for huge sizes: with 20 left and a size of 10, 9 < 10
        // marks the file as cut.
        if (s.size() - at < kRecordHead || s.size() - at - kRecordHead < Get(s, at + 7, 4)) {
            rOut.bCut = true;
            break;
        }
        Record r;
        r.sCategory = static_cast<short>(Get(s, at, 2));
        r.bAttributes = static_cast<unsigned char>(s[at + 2]);
        r.dwId = Get(s, at + 3, 4);
        const DWORD dwSize = Get(s, at + 7, 4);
        r.bytes = s.substr(at + kRecordHead, dwSize);
        at += kRecordHead + dwSize;
        rOut.vRecords.push_back(std::move(r));
    }
    return true;
}

static std::string HeaderBytes(const Header& rHeader)
{
    // The explicit length keeps the zero byte at the end of the magic, which Read compares as
    // well.
    std::string s(kMagic, 8);
    Put32(s, rHeader.dwCreator);
    Put32(s, rHeader.dwType);
    Put32(s, rHeader.dwAttributes);
    Put16(s, rHeader.wVersion);
    Put16(s, rHeader.wCard);
    Put32(s, rHeader.dwMaxRecordSize);
    s.resize(kHeaderSize, '\0');
    return s;
}

// CREATE_NEW makes this fail for an existing database instead of emptying it.
bool Create(const std::string& sPath, const Header& rHeader)
{
    return WriteAll(sPath, CREATE_NEW, GENERIC_WRITE, HeaderBytes(rHeader));
}

bool Append(const std::string& sPath, const Record& rRecord)
{
    // OPEN_EXISTING fails for a missing database, so no file arises that has records but no
    // header.
    return WriteAll(sPath, OPEN_EXISTING, FILE_APPEND_DATA, RecordBytes(rRecord));
}

bool Write(const std::string& sPath, const Database& rDb)
{
    std::string s = HeaderBytes(rDb.header);
    for (const Record& r : rDb.vRecords)
        s += RecordBytes(r);
    return WriteAll(sPath, CREATE_ALWAYS, GENERIC_WRITE, s);
}

std::vector<std::string> List(const std::string& sUser)
{
    std::vector<std::string> v;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((HandheldFolder(sUser) + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return v;
    do {
        // Skipping folders also drops the "." and ".." entries.
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            v.push_back(fd.cFileName);
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    // Sorts without regard to case; names equal but for case fall back to their bytes, so the
    // order doesn't depend on the file system.
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    return v;
}

// Pads to four digits: 0 gives 0x0000, as the loop runs at least once, and -1001 passed as a
// 32-bit unsigned value gives 0xfffffc17.
std::string Hex(unsigned long iValue)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[iValue & 0xF]);
        iValue >>= 4;
    } while (iValue != 0);
    while (s.size() < 4)
        s.insert(s.begin(), '0');
    return "0x" + s;
}

std::string Quoted(const char* p)
{
    return p == nullptr ? std::string("(null)") : "\"" + std::string(p) + "\"";
}

void Call(const char* pLibrary, const char* pEntry, const std::string& sArguments, long iResult)
{
    const std::string sLine = std::string(pLibrary) + " " + pEntry + (sArguments.empty() ? "" : " ") + sArguments +
                              " -> " + Hex(static_cast<unsigned long>(iResult)) + "\r\n";
    // The write's result is dropped, so a log that can't be written doesn't change what the caller
    // returns.
    WriteAll(Root() + "\\calls.log", OPEN_ALWAYS, FILE_APPEND_DATA, sLine);
}

// True means rResult holds the scripted result and the caller must skip its own work; false means
// carry on as usual, also after a wait.
bool Scripted(const char* pLibrary, const char* pEntry, const std::string& sArguments, long& rResult)
{
    // counted per state folder, so that each test's own root starts its script afresh
    static std::map<std::string, int> counts;
    // Counts before the lookup, so the first call reads key 1 of the entry's section. Calls
    // without a script line count too.
    const int n = ++counts[Root() + "|" + pEntry];
    char a[512] = {};
    ::GetPrivateProfileStringA(pEntry, std::to_string(n).c_str(), "", a, sizeof(a), (Root() + "\\script.ini").c_str());
    const std::string s(a);
    if (s.rfind("result ", 0) == 0) {
        rResult = static_cast<long>(std::strtoul(s.c_str() + 7, nullptr, 0));
        return true;
    }
    if (s.rfind("wait ", 0) == 0) {
        const std::string sEvent = s.substr(5);
        // Reports that the call has arrived; the second event releases it. CreateEventA opens an
        // event that already exists by that name, so either side may come first, and manual reset
        // keeps a signal given early.
        HANDLE hReached = ::CreateEventA(nullptr, TRUE, FALSE, (sEvent + " reached").c_str());
        HANDLE hGo = ::CreateEventA(nullptr, TRUE, FALSE, sEvent.c_str());
        if (hReached != nullptr)
            ::SetEvent(hReached);
        // Gives up after 300000 ms, five minutes, and then goes on as if released.
        if (hGo != nullptr)
            ::WaitForSingleObject(hGo, 300000);
        for (HANDLE hEvent : {hReached, hGo})
            if (hEvent != nullptr)
                ::CloseHandle(hEvent);
        return false;
    }
    if (s == "exit") {
        // Logged here because the process ends before the caller can reach Call.
        WriteAll(Root() + "\\calls.log", OPEN_ALWAYS, FILE_APPEND_DATA,
                 std::string(pLibrary) + " " + pEntry + (sArguments.empty() ? "" : " ") + sArguments + " -> exit\r\n");
        ::TerminateProcess(::GetCurrentProcess(), 99);
    }
    return false;
}

} // namespace qlxhh
