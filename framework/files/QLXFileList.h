// Names of the files (and on request folders) matching a search pattern such
// as a folder followed by "\*", kept in a list and handed out by index.
#pragma once

#include "framework/core/QLXString.h"

class QLXFileList {
public:
    QLXFileList(const TCHAR* pPattern, bool bRecursive = false, bool bIncludeFolders = false);
    virtual ~QLXFileList();
    QLXFileList(const QLXFileList&) = delete;
    QLXFileList& operator=(const QLXFileList&) = delete;

    // Empties the list, searches again and returns the count.
    int Rebuild();
    // Searches the pattern (in pSubfolder when given) and appends what it finds.
    void Build(const TCHAR* pSubfolder);
    int Count() const noexcept { return iCount; }
    // Null when iIndex is not below the count; the text lives until the next call.
    const TCHAR* Element(int iIndex) noexcept;
    void Add(const TCHAR* pName);
    // Orders the names by their character values (case-sensitive, 'Z' before 'a').
    void Sort();
    // The text up to and including its last '\' or '/'; empty without one.
    static QLXString DirectoryPart(const TCHAR* pText);

private:
    int iCount = 0;
    bool bFolders = false;
    TCHAR element[1024] = {};
    QLXString tPattern;
    bool bRecur = false;
    QLXStrings vFileNameList;
};

// Every entry of a folder tree matching a pattern, each before the contents
// of the folder it names.  The folder text ends with a separator.
class QLXFileListRecur {
public:
    QLXFileListRecur(const TCHAR* pFolder, const TCHAR* pPattern);
    virtual ~QLXFileListRecur();
    // Walks the tree (appending to earlier results) and returns the number of names.
    int Build();
    QLXString Element(int iIndex) const;

protected:
    int Walk(bool bRecursiveFlag);

    QLXString tFolder;
    QLXString tPattern;
    QLXStrings vFileNameList;
};

// The same walk without the list's own recursive flag.
class QLXFileListRecurEx : public QLXFileListRecur {
public:
    QLXFileListRecurEx(const TCHAR* pFolder, const TCHAR* pPattern);
    ~QLXFileListRecurEx() override;
    int Build();
};
