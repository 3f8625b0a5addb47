/*
 * Opens a course file and sets the course key before the caller reads or writes a block.
 */
#include "model/LUMTRAKFileStream.h"

LUMTRAKFileStream::LUMTRAKFileStream() = default;

LUMTRAKFileStream::~LUMTRAKFileStream() = default;

void LUMTRAKFileStream::OpenRead(const TCHAR* pPath, DWORD dwShare)
{
    Open(pPath, true, GENERIC_READ, OPEN_EXISTING, dwShare);
    KeySet(QLXWinFileKeyCourse);
}

void LUMTRAKFileStream::OpenWrite(const TCHAR* pPath)
{
    // CREATE_ALWAYS empties an existing file at the open, before anything is written.
    Open(pPath, false, GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ);
    KeySet(QLXWinFileKeyCourse);
}
