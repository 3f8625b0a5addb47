// The one wrapper of an operating-system file, and the static operations on
// files, folders and path texts the whole program uses.
//
// Every failure throws a new QLXFatalError located at "QLXWinFile::<Op>()"
// carrying the Windows error.  Nothing here buffers data.  Operations that
// move or copy take the destination first and the source second.
#pragma once

#include <cstdarg>

#include "framework/core/QLXString.h"
#include "framework/core/QLXTime.h"

// What QLXWinFile::FileInfo reports of a file.
struct QLXWinFileInfo {
    QLXString tName;
    DWORD dwAttributes = 0;
    ULONGLONG uSize = 0;
    QLXDateTime dtCreation;
    QLXDateTime dtLastAccess;
    QLXDateTime dtLastWrite;
};

class QLXWinFile {
public:
    QLXWinFile() noexcept;
    // Closes an open file; never throws.
    virtual ~QLXWinFile();
    QLXWinFile(const QLXWinFile&) = delete;
    QLXWinFile& operator=(const QLXWinFile&) = delete;

    // Opening and closing.  access, share, disposition and attributes are the
    // Win32 values.  A failed open leaves the object closed with the name kept.
    bool OpenTry(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes);
    bool OpenShareTry(const TCHAR* pName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwAttributes);
    void Open(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes);
    void OpenShare(const TCHAR* pName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwAttributes);
    void Close();
    bool IsOpen() const noexcept { return hFile != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const noexcept { return hFile; }
    const QLXString& Path() const noexcept { return tPath; }

    // Reading.
    DWORD Read(void* pBuffer, DWORD dwCount);
    BYTE ReadByte(bool& bEof);
    BYTE PeekByte(bool& bEof);
    // One line of single-byte text; each byte becomes the character of the same
    // number.  cch counts the terminator.  CR, LF and CR LF each end one line.
    void ReadLine(TCHAR* pBuffer, size_t cch, bool& bEof);

    // Writing.  Texts are written in the build's character width.
    void Write(const void* pBuffer, DWORD dwCount);
    void WriteByte(BYTE b);
    void WriteChar(TCHAR c);
    void Write(const TCHAR* pText);
    void WriteLine(const TCHAR* pText);
    // Formats into 4096 characters; a longer text is cut.
    void Printf(const TCHAR* pFormat, ...);
    void vPrintf(const TCHAR* pFormat, va_list args);
    void WriteUnicodeBOM();

    // Position, size, locking.
    void Seek(DWORD dwPosition);
    void Seek(int iPosition) { Seek(static_cast<DWORD>(iPosition)); }
    void Seek(LONGLONG iPosition);
    void SeekToBeginning();
    ULONGLONG SeekToEnd();
    DWORD FilePosition();
    void Size(DWORD& dwLow, DWORD& dwHigh);
    ULONGLONG Size();
    void SizeSet(LONGLONG iSize);
    void Flush();
    void Lock();
    void Unlock();
    // The three times of the open file as local time; a zero time is an empty date-time.
    void Time(QLXDateTime& dtCreation, QLXDateTime& dtLastAccess, QLXDateTime& dtLastWrite);

    // Opens the path with its viewer or registered program; true when that failed.
    bool ShellFileOpen(HWND hOwner, const TCHAR* pViewer) noexcept;

    // File-system operations.
    static bool Exists(const TCHAR* pName) noexcept;
    static bool IsDirectory(const TCHAR* pName) noexcept;
    static void Delete(const TCHAR* pName);
    // Deletes a folder with everything in it; a link inside is removed, never followed.
    static void DeleteDirectory(const TCHAR* pFolder);
    static void CreateDirectory(const TCHAR* pFolder, bool bStrict = false);
    // Creates every folder of the path's folder part (a folder meant to be made ends with a separator).
    static void CreateDirectoryPath(const TCHAR* pPath, bool bStrict = false);
    static QLXString CurrentDirectoryGet();
    static void CurrentDirectorySet(const TCHAR* pFolder);
    static void Move(const TCHAR* pDestination, const TCHAR* pSource);
    static void MoveReplace(const TCHAR* pDestination, const TCHAR* pSource);
    // Retries 10 times a second for iSeconds; negative: until the move succeeds or
    // the user cancels the progress window (see QLXFileProgress.h).
    static void MoveRetry(const TCHAR* pDestination, const TCHAR* pSource, int iSeconds);
    // Copies through a temporary file beside the destination: a failure never
    // leaves a truncated destination.  A copy onto itself is refused.
    static void FileCopy(const TCHAR* pDestination, const TCHAR* pSource);
    static ULONGLONG FileSize(const TCHAR* pName);
    static void FileSize(const TCHAR* pName, DWORD& dwLow, DWORD& dwHigh);
    static void FileInfo(const TCHAR* pName, QLXWinFileInfo& rInfo);
    // Local last-write time of a named file.
    static QLXDateTime DateMod(const TCHAR* pName);
    // A file time as a local date-time to the second; a zero time is an empty date-time.
    static QLXDateTime FileTimeLocal(const FILETIME& ft);
    static bool IsDirectoryWritable(const TCHAR* pFolder, const TCHAR* pPrefix) noexcept;
    static QLXString TempDirectory();
    static QLXString TempFileName(const TCHAR* pPrefix, UINT uNumber);
    static QLXString TempFileNameInPath(const TCHAR* pFolder, const TCHAR* pPrefix, UINT uNumber);
    static bool LogicalDriveLegal(const TCHAR* pName);

    // Path texts: change nothing on disk.
    static QLXString PathSplice(const TCHAR* pFolder, const TCHAR* pName);
    static QLXString PathSplice(const QLXString& tFolder, const TCHAR* pName);
    static QLXString RemovePath(const TCHAR* pPath);
    static QLXString RemoveLastFileName(const TCHAR* pPath);
    // Points into pName just after its last '.'; an empty text without one.
    static const TCHAR* Extension(const TCHAR* pName) noexcept;
    static QLXString RemoveExtension(const TCHAR* pName);
    static QLXString FileExtensionRemove(const TCHAR* pPath, const TCHAR* pEnding);
    static void SplitPath(const TCHAR* pPath, QLXString& tDrive, QLXString& tFolder, QLXString& tName,
                          QLXString& tExtension);
    static QLXString NameFromPath(const TCHAR* pPath);
    static bool IsSeparator(TCHAR c) noexcept { return c == TEXT('\\') || c == TEXT('/'); }
    static bool EndsWithSeparator(const TCHAR* pText) noexcept;
    static bool IsPathRelative(const TCHAR* pPath);
    static bool IsLegalFileName(const TCHAR* pName) noexcept;
    static QLXString GetFullPathNameEx(const TCHAR* pName);
    static QLXString GetLongPathNameEx(const TCHAR* pName);
    static QLXString GetShortPathNameEx(const TCHAR* pName);
    static void FileNameParse(const TCHAR* pName, QLXString& tFolder, QLXString& tFile);

    // Common dialogs (QLXWinFileDialog.h holds their seam).  Each returns the
    // chosen path, or an empty text after a cancel; the current folder is
    // left as it was.  The owner is a window handle, or a dialog or window
    // object of the toolkit (anything with Handle()); a null owner means none.
    static QLXString GetOpenFileNameAll(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle);
    static QLXString GetOpenFileNameCSV(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle);
    static QLXString GetOpenFileNameTXT(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle);
    static QLXString GetOpenFileNameXML(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle);
    static QLXString GetOpenFileNameXXX(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle,
                                        const TCHAR* pFilter, const TCHAR* pDefaultExtension);
    static QLXString GetSaveFileNameCSV(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle);
    template <class Owner>
    static QLXString GetOpenFileNameAll(Owner* pOwner, const TCHAR* pInitial, const TCHAR* pTitle)
    {
        return GetOpenFileNameAll(OwnerHandle(pOwner), pInitial, pTitle);
    }
    template <class Owner>
    static QLXString GetOpenFileNameCSV(Owner* pOwner, const TCHAR* pInitial, const TCHAR* pTitle)
    {
        return GetOpenFileNameCSV(OwnerHandle(pOwner), pInitial, pTitle);
    }
    template <class Owner>
    static QLXString GetOpenFileNameTXT(Owner* pOwner, const TCHAR* pInitial, const TCHAR* pTitle)
    {
        return GetOpenFileNameTXT(OwnerHandle(pOwner), pInitial, pTitle);
    }
    template <class Owner>
    static QLXString GetOpenFileNameXML(Owner* pOwner, const TCHAR* pInitial, const TCHAR* pTitle)
    {
        return GetOpenFileNameXML(OwnerHandle(pOwner), pInitial, pTitle);
    }
    template <class Owner>
    static QLXString GetOpenFileNameXXX(Owner* pOwner, const TCHAR* pInitial, const TCHAR* pTitle,
                                        const TCHAR* pFilter, const TCHAR* pDefaultExtension)
    {
        return GetOpenFileNameXXX(OwnerHandle(pOwner), pInitial, pTitle, pFilter, pDefaultExtension);
    }
    template <class Owner>
    static QLXString GetSaveFileNameCSV(Owner* pOwner, const TCHAR* pInitial, const TCHAR* pTitle)
    {
        return GetSaveFileNameCSV(OwnerHandle(pOwner), pInitial, pTitle);
    }
    // The save dialogs whose owner is always a window object.
    template <class Owner>
    static QLXString GetSaveFileNameTXT(Owner* pOwner, const TCHAR* pInitial)
    {
        return SaveTXT(OwnerHandle(pOwner), pInitial);
    }
    template <class Owner>
    static QLXString GetSaveFileNameXXX(Owner* pOwner, const TCHAR* pTitle, const TCHAR* pInitial,
                                        const TCHAR* pFilter, const TCHAR* pDefaultExtension)
    {
        return SaveXXX(OwnerHandle(pOwner), pTitle, pInitial, pFilter, pDefaultExtension);
    }
    // The folder the user picked (with a trailing '\\' when bAddSeparator), or
    // an empty text; never throws.
    static QLXString BrowseForDirectory(HWND hOwner, bool bAddSeparator, const TCHAR* pTitle,
                                        const TCHAR* pInitial) noexcept;

private:
    template <class Owner>
    static HWND OwnerHandle(Owner* pOwner)
    {
        return pOwner != nullptr ? pOwner->Handle() : nullptr;
    }
    static QLXString SaveTXT(HWND hOwner, const TCHAR* pInitial);
    static QLXString SaveXXX(HWND hOwner, const TCHAR* pTitle, const TCHAR* pInitial, const TCHAR* pFilter,
                             const TCHAR* pDefaultExtension);
    void LockRange(DWORD& dwLow, DWORD& dwHigh) const;

    HANDLE hFile = INVALID_HANDLE_VALUE;
    QLXString tPath;
};

// Opening a file with its program.  The owner window may be null.  A viewer
// (or printer) text names a program that gets the file as one argument; it is
// started directly, never through a command shell.
namespace dsp {
void ShellFileOpen(HWND hOwner, const TCHAR* pViewer, const TCHAR* pFile);
// The seam of ShellFileOpen: a test installs a handler that receives what
// would be opened; null restores the opening.  Returns the previous handler.
using ShellFileOpenHandler = void (*)(HWND hOwner, const TCHAR* pViewer, const TCHAR* pFile);
ShellFileOpenHandler ShellFileOpenHandlerSet(ShellFileOpenHandler pHandler) noexcept;
void ShellFilePrint(HWND hOwner, const TCHAR* pPrinter, const TCHAR* pFile);
// A text quoted so that a started program receives it as exactly one argument.
QLXString CommandLineArgument(const TCHAR* pText);
} // namespace dsp
