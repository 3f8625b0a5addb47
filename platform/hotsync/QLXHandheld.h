// The stand-in's handheld and its state folder, shared by the stand-in
// libraries, hshost and the tests (which play the handheld application
// with it).  All texts are 8-bit.
//
// The state lives in one root folder, QLX_HOTSYNC_ROOT or else the folder
// of the stand-in's installation (Home):
//   hotsync.ini          users and their ids, each user's default and next
//                        action, registered conduits and notifiers, queued installs
//   script.ini           [entry] n=result 0x4005 | wait NAME | exit: the n-th
//                        call of the entry in a process (counted per root
//                        folder) answers the result,
//                        waits for the event NAME (after setting "NAME reached"),
//                        or ends the process at once
//   calls.log            one line per call: library, entry, arguments, result;
//                        the installer's libraries write "library@path", the
//                        file that answered
//   users\<user>\        conduit folders, "HotSync.log", "progress.log"
//   handheld\<user>\     one file per database, named by the database
//
// A database file: a header of 32 bytes ("QLXHH01", creator, type,
// attributes, version, card, the largest record size to report, 0 for the
// true one), then each record: category (2), attributes (1), record id (4),
// size (4) and its bytes.  Records are appended one at a time and flushed,
// so a process that ends leaves whole records (a cut one reads as damaged).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qlxhh {

struct Header {
    DWORD dwCreator = 0;
    DWORD dwType = 0;
    DWORD dwAttributes = 0;
    WORD wVersion = 0;
    WORD wCard = 0;
    DWORD dwMaxRecordSize = 0;
};

struct Record {
    short sCategory = 0;
    unsigned char bAttributes = 0;
    DWORD dwId = 0;
    std::string bytes;
};

struct Database {
    Header header;
    std::vector<Record> vRecords;
    bool bCut = false;  // the file ends inside a record, after vRecords
};

// "LUM*" as a code: the first character in the high byte.
DWORD Code(const char* p4);
// A database name that can be a file name of the handheld folder: not empty,
// shorter than 32 bytes, no path separators, reserved characters or device names.
bool PlainName(const std::string& sName);

// The stand-in's installation, where hshost.exe and its libraries are: the
// folder of this library when hshost.exe is there, else the folder named by
// "QLXHotSync.ini" beside it ([HotSync] Folder), as the conduit manager that
// an installer carries finds HotSync Manager.
std::string Home();
std::string Root();
// The user of the running synchronisation: QLX_HOTSYNC_USER, else "User".
std::string User();
std::string UserFolder(const std::string& sUser);
std::string HandheldFolder(const std::string& sUser);
std::string DatabasePath(const std::string& sUser, const std::string& sName);
// Makes a folder and those above it; true when it exists afterwards.
bool MakeFolders(const std::string& sPath);

// Reads a database file; false when it is missing or not one of ours.
bool Read(const std::string& sPath, Database& rOut);
// Makes a new database file with its header; false when it exists or cannot be written.
bool Create(const std::string& sPath, const Header& rHeader);
// Appends one record, through to the disk.
bool Append(const std::string& sPath, const Record& rRecord);
// Writes a whole database, replacing the file (the tests' handheld application).
bool Write(const std::string& sPath, const Database& rDb);
// The names of the handheld's databases, in a stable order (by name, without regard to case).
std::vector<std::string> List(const std::string& sUser);

// Appends one line to calls.log: "library entry arguments -> result".
void Call(const char* pLibrary, const char* pEntry, const std::string& sArguments, long iResult);
// The script's word for the next call of an entry: true with the result to
// answer, false to go on; waits or ends the process as scripted.
bool Scripted(const char* pLibrary, const char* pEntry, const std::string& sArguments, long& rResult);
// The full path of the stand-in library (or program) this code is linked into.
std::string ModulePath();
// hotsync.ini in the root, and one of its values ("" when missing); a null
// value deletes the key, a null key the whole section.
std::string Ini();
std::string Setting(const std::string& sSection, const std::string& sKey);
void SettingSet(const std::string& sSection, const char* pKey, const char* pValue);
// One call of an installer-side entry: the script's result when it has one,
// else fAnswer's; logged with the path of the file that answered.
template <class F>
long Answer(const char* pLibrary, const char* pEntry, const std::string& sArguments, F&& fAnswer)
{
    long iResult = 0;
    if (!Scripted(pLibrary, pEntry, sArguments, iResult))
        iResult = fAnswer();
    Call((std::string(pLibrary) + "@" + ModulePath()).c_str(), pEntry, sArguments, iResult);
    return iResult;
}
// "0x" and at least four hexadecimal digits.
std::string Hex(unsigned long iValue);
// A text in double quotes, for calls.log ("(null)" for none).
std::string Quoted(const char* p);

} // namespace qlxhh
