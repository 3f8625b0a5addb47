// Carrying the course files over after a new installation chose another
// folder, and the install values that make it happen once.
#pragma once

#include "framework/core/QLXReg.h"

// Stored folder values resolved to folders; each returns a buffer of 520
// characters owned by the function, valid until its next call.
const wchar_t* lumtrakNewFilesLocation(const wchar_t* pPath);
const wchar_t* lumtrakOldFilesLocation(const wchar_t* pPath);
// Deletes the local machine's PathToFiles, or, without the rights to, marks
// it to be ignored in the current user's key.
void lumtrakRemoveHKLMPathToFiles(QLXRegKey& rCurrentUser);
// Asks whether to carry the course files over from the old folder, and does.
void PossibleMove(const wchar_t* pNewPath, const wchar_t* pOldPath, bool bOldIsNew);
// Copies the course files (never deleting any) from the source folder into the destination.
void MoveFiles(const wchar_t* pDestination, const wchar_t* pSource);
