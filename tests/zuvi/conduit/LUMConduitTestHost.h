// Shared by the conduit's host tests: hshost in a folder of its own, as
// HotSync Manager, over the stand-in root and a course folder.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/core/QLXApp.h"
#include "platform/hotsync/QLXHandheld.h"
#include "tests/support/QLXTestProcess.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestFolder.h"

inline std::string Build()
{
    return QLXTestNarrow(QLXApp::Directory()) + "\\..";
}

// The host's own folder: a copy of hshost and the stand-in's libraries with
// a "LUMTRAKUsers.ini" that points the conduit at the course folder; the
// stand-in's state registers the built conduit and a copy of the notifier.
class Host {
public:
    explicit Host(const CourseFolder& rFolder) : tFolder(QLXTestNarrow(dir.Path()))
    {
        for (const char* p : {"hshost.exe", "SYNC20.dll", "HSLOG20.dll", "CondMgr.dll"})
            EXPECT_TRUE(::CopyFileA((Build() + "\\hotsync\\" + p).c_str(), (tFolder + "\\" + p).c_str(), FALSE)) << p;
        EXPECT_TRUE(::CopyFileA((Build() + "\\bin\\Zuvi\\LUMNotif.dll").c_str(), (tFolder + "\\LUMNotif.dll").c_str(),
                                FALSE));
        QLXTestWriteFile(tFolder + "\\LUMTRAKUsers.ini",
                         "[Default]\r\nIgnoreRegistry=true\r\nPathToFiles=" + rFolder.Folder() + "\r\n");
        QLXTestWriteFile(qlxhh::Root() + "\\hotsync.ini",
                         "[Users]\r\nAnn=4711\r\n[User Ann]\r\nDefault=0\r\n[Conduits]\r\nLUM*=" + Build() +
                             "\\bin\\Zuvi\\LUMCond.dll\r\n[Conduit LUM*]\r\nDirectory=LUMTRAK\r\n[Notifiers]\r\nLUMNotif=" +
                             tFolder + "\\LUMNotif.dll\r\n");
    }
    void Next(DWORD dwAction) const
    {
        ::WritePrivateProfileStringA("User Ann", "Next", std::to_string(dwAction).c_str(),
                                     (qlxhh::Root() + "\\hotsync.ini").c_str());
    }
    // The notifier copy that this host's HotSync runs load.
    std::string Notifier() const { return tFolder + "\\LUMNotif.dll"; }
    std::string Setting(const char* pKey) const
    {
        char a[64] = {};
        ::GetPrivateProfileStringA("User Ann", pKey, "(none)", a, sizeof(a), (qlxhh::Root() + "\\hotsync.ini").c_str());
        return a;
    }
    // Starts "hshost <arguments>"; Wait gives the exit code.
    HANDLE Start(const std::string& sArguments) const
    {
        return QLXTestProcessStart(tFolder + "\\hshost.exe", sArguments);
    }
    static DWORD Wait(HANDLE h) { return QLXTestProcessWait(h); }
    DWORD Sync(DWORD dwAction) const
    {
        Next(dwAction);
        return Wait(Start("sync Ann"));
    }

private:
    QLXTestTempDir dir;
    std::string tFolder;
};

