/*
 * Searches folders with the Windows find functions and collects names, each with the folder part
 * of its search in front. QLXFileList runs one pattern and, when asked, descends by calling Build
 * again for each subfolder; Rebuild empties the list first, while Build alone appends. The tree
 * walkers keep a stack of such lists and copy the entries into a list of their own as they go.
 * Names stay in the order the system returns them unless Sort is called.
 */
#include "framework/files/QLXFileList.h"

#include <map>
#include <utility>

#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"

namespace {

// A folder search also returns these two entries; entering them would search the same folder or
// its parent over again.
bool IsDots(const TCHAR* pName) noexcept
{
    return _tcscmp(pName, TEXT(".")) == 0 || _tcscmp(pName, TEXT("..")) == 0;
}

// The final component of a pattern (what follows its folder part).
const TCHAR* PatternName(const QLXString& tPattern) noexcept
{
    size_t i = tPattern.find_last_of(TEXT("\\/"));
    return tPattern.c_str() + (i == QLXString::npos ? 0 : i + 1);
}

} // namespace

QLXFileList::QLXFileList(const TCHAR* pPattern, bool bRecursive, bool bIncludeFolders)
    : bFolders(bIncludeFolders), tPattern(pPattern != nullptr ? pPattern : TEXT("")), bRecur(bRecursive)
{
}

QLXFileList::~QLXFileList() = default;

int QLXFileList::Rebuild()
{
    vFileNameList.clear();
    iCount = 0;
    Build(nullptr);
    return iCount;
}

void QLXFileList::Build(const TCHAR* pSubfolder)
{
    // The first call uses the whole pattern; deeper ones keep only its last component, so
    // C:\Data\*.txt looks for *.txt in each subfolder.
    QLXString tSearch = pSubfolder != nullptr ? QLXWinFile::PathSplice(pSubfolder, PatternName(tPattern)) : tPattern;
    // Beyond the search limit of the system: treated like a folder that cannot be searched.
    if (tSearch.size() >= MAX_PATH)
        return;
    // The find data hold bare names, so the folder part, with its separator, is put back in front
    // of each.
    QLXString tPrefix = DirectoryPart(tSearch.c_str());

    WIN32_FIND_DATA fd;
    HANDLE hFind = ::FindFirstFile(tSearch.c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            bool bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!bFolder || (bFolders && !IsDots(fd.cFileName)))
                Add((tPrefix + fd.cFileName).c_str());
        } while (::FindNextFile(hFind, &fd));
        if (!::FindClose(hFind)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXFileList::Build()"), TEXT("Unable to close find handle"));
        }
    }

    if (!bRecur)
        return;
    // A second search with "*" is needed because a pattern such as *.txt would miss a folder named
    // Sub. The folders are collected first so that the handle is closed before the recursion,
    // which keeps one find handle open at a time.
    QLXStrings vFolders;
    hFind = ::FindFirstFile((tPrefix + TEXT("*")).c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsDots(fd.cFileName))
            vFolders.push_back(tPrefix + fd.cFileName);
    } while (::FindNextFile(hFind, &fd));
    if (!::FindClose(hFind)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXFileList::Build()"), TEXT("Unable to close file handle"));
    }
    for (const QLXString& tFolder : vFolders)
        Build(tFolder.c_str());
}

const TCHAR* QLXFileList::Element(int iIndex) noexcept
{
    if (iIndex < 0 || iIndex >= iCount || static_cast<size_t>(iIndex) >= vFileNameList.size())
        return nullptr;
    const QLXString& t = vFileNameList[static_cast<size_t>(iIndex)];
    // Longer names are cut to 1023 characters to leave room for the terminating null.
    size_t n = t.size() < QLXCount(element) - 1 ? t.size() : QLXCount(element) - 1;
    t.copy(element, n);
    element[n] = 0;
    return element;
}

void QLXFileList::Add(const TCHAR* pName)
{
    vFileNameList.push_back(pName != nullptr ? pName : TEXT(""));
    ++iCount;
}

void QLXFileList::Sort()
{
    // The map orders the names and drops repeats, so a list holding a name twice throws below,
    // before the list is changed.
    std::map<QLXString, size_t> mOrder;
    for (size_t i = 0; i < vFileNameList.size(); ++i)
        mOrder.emplace(vFileNameList[i], i);
    QLXStrings vFileNameListNew;
    vFileNameListNew.reserve(mOrder.size());
    for (auto& entry : mOrder)
        vFileNameListNew.push_back(entry.first);
    if (vFileNameList.size() != vFileNameListNew.size())
        throw new QLXFatalError(TEXT("QLXFileList::Sort()"), TEXT("vFileNameList.size()!=vFileNameListNew.size()"));
    vFileNameList = std::move(vFileNameListNew);
}

QLXString QLXFileList::DirectoryPart(const TCHAR* pText)
{
    QLXString t = pText != nullptr ? pText : TEXT("");
    size_t i = t.find_last_of(TEXT("\\/"));
    return i == QLXString::npos ? QLXString() : t.substr(0, i + 1);
}

QLXFileListRecur::QLXFileListRecur(const TCHAR* pFolder, const TCHAR* pPattern)
    : tFolder(pFolder != nullptr ? pFolder : TEXT("")), tPattern(pPattern != nullptr ? pPattern : TEXT(""))
{
}

QLXFileListRecur::~QLXFileListRecur() = default;

int QLXFileListRecur::Build()
{
    return Walk(true);
}

int QLXFileListRecur::Walk(bool bRecursiveFlag)
{
    struct Level {
        QLXFileList* pList;
        int iNext;
    };
    std::vector<Level> vStack;
    try {
        // An empty slot is pushed before the list is created, so that the handler below finds and
        // frees the list if Rebuild throws.
        vStack.push_back({nullptr, 0});
        vStack.back().pList = new QLXFileList((tFolder + tPattern).c_str(), bRecursiveFlag, true);
        vStack.back().pList->Rebuild();
        while (!vStack.empty()) {
            Level& top = vStack.back();
            if (top.iNext >= top.pList->Count()) {
                delete top.pList;
                vStack.pop_back();
                continue;
            }
            // The index moves on before any push, since growing the vector may leave top dangling;
            // the text is copied out of the list's buffer.
            QLXString tEntry = top.pList->Element(top.iNext++);
            vFileNameList.push_back(tEntry);
            if (QLXWinFile::IsDirectory(tEntry.c_str())) {
                vStack.push_back({nullptr, 0});
                vStack.back().pList = new QLXFileList((tEntry + TEXT("\\") + tPattern).c_str(), bRecursiveFlag, true);
                vStack.back().pList->Rebuild();
            }
        }
    } catch (...) {
        for (Level& level : vStack)
            delete level.pList;
        throw;
    }
    return static_cast<int>(vFileNameList.size());
}

QLXString QLXFileListRecur::Element(int iIndex) const
{
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= vFileNameList.size())
        throw new QLXFatalError(TEXT("QLXFileListRecur::Element()"), TEXT("iIndex>=vFileNameList.size()"));
    return vFileNameList[static_cast<size_t>(iIndex)];
}

QLXFileListRecurEx::QLXFileListRecurEx(const TCHAR* pFolder, const TCHAR* pPattern)
    : QLXFileListRecur(pFolder, pPattern)
{
}

QLXFileListRecurEx::~QLXFileListRecurEx() = default;

// Hides the base Build, which is not virtual, so the static type decides which walk runs. Here
// each list stays in its own folder, and only folders whose names match the pattern are entered.
int QLXFileListRecurEx::Build()
{
    return Walk(false);
}
