// Shared by the conduit's tests: a stand-in root of the test's own with the
// HotSync user Ann, the conduit's user folder in it, its logs and scripts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/hotsync/QLXHandheld.h"
#include "tests/support/QLXTestSupport.h"

class HandheldRoot {
public:
    HandheldRoot()
    {
        ::SetEnvironmentVariableA("QLX_HOTSYNC_ROOT", dir.Path().c_str());
        ::SetEnvironmentVariableA("QLX_HOTSYNC_USER", "Ann");
        qlxhh::MakeFolders(Folder());
        qlxhh::MakeFolders(qlxhh::HandheldFolder("Ann"));
    }
    ~HandheldRoot()
    {
        ::SetEnvironmentVariableA("QLX_HOTSYNC_ROOT", nullptr);
        ::SetEnvironmentVariableA("QLX_HOTSYNC_USER", nullptr);
    }
    HandheldRoot(const HandheldRoot&) = delete;
    HandheldRoot& operator=(const HandheldRoot&) = delete;

    std::string Database(const char* pName) const { return qlxhh::DatabasePath("Ann", pName); }
    bool HasDatabase(const char* pName) const { return QLXTestFileExists(Database(pName)); }
    // The conduit's folder for Ann, ending with a separator.
    std::string Folder() const { return qlxhh::UserFolder("Ann") + "\\LUMTRAK\\"; }
    std::string Calls() const { return Text(dir / "calls.log"); }
    std::string HotSyncLog() const { return Text(qlxhh::UserFolder("Ann") + "\\HotSync.log"); }
    std::string ConduitLog() const { return Text(Folder() + "XHotSync.log"); }
    // Lines of script.ini: "[entry]", "1=result 0x4014" and so on.
    void Script(const std::vector<std::string>& vLines) const
    {
        std::string s;
        for (const std::string& t : vLines)
            s += t + "\r\n";
        QLXTestWriteFile(dir / "script.ini", s);
    }
    // A database file of the handheld, made as the handheld application would.
    void Put(const char* pName, const qlxhh::Database& rDb) const { qlxhh::Write(Database(pName), rDb); }

private:
    static std::string Text(const std::string& sPath)
    {
        return QLXTestFileExists(sPath) ? QLXTestReadFile(sPath) : "";
    }
    QLXTestTempDir dir;
};

inline size_t Count(const std::string& s, const std::string& sPart)
{
    size_t n = 0;
    for (size_t i = s.find(sPart); i != std::string::npos; i = s.find(sPart, i + 1))
        ++n;
    return n;
}
