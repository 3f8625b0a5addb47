// Carrying the course files over after a new installation chose another
// folder, and the install values that make it happen once.
#pragma once

#include "framework/core/QLXReg.h"

// Stored folder values resolved to folders; each returns a buffer of 520
// characters owned by the function, valid until its next call.
const TCHAR* lumtrakNewFilesLocation(const TCHAR* pPath);
const TCHAR* lumtrakOldFilesLocation(const TCHAR* pPath);
// Deletes the local machine's PathToFiles, or, without the rights to, marks
// it to be ignored in the current user's key.
void lumtrakRemoveHKLMPathToFiles(QLXRegKey& rCurrentUser);
// Asks whether to carry the course files over from the old folder, and does.
void PossibleMove(const TCHAR* pNewPath, const TCHAR* pOldPath, bool bOldIsNew);
// Copies the course files (never deleting any) from the source folder into the destination.
void MoveFiles(const TCHAR* pDestination, const TCHAR* pSource);
