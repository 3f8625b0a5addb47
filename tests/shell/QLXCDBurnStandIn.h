// The recording stand-in of the shell's CD-burning class, built beside the
// tests: while a StandIn lives QLXCDBurn is made from it, and it answers and
// records as told.
#pragma once

#include <string>

#include <windows.h>

#include "exchange/cdburn/QLXCDBurn.h"
#include "tests/support/QLXTestSupport.h"

namespace qlxcdburntest {

inline QLXString StandInPath()
{
    TCHAR a[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileName(nullptr, a, MAX_PATH * 2);
    QLXString t(a, n);
    t.erase(t.find_last_of(TEXT('\\')) + 1);
    return t + TEXT("cdburn\\QLXCDBURN.DLL");
}

// While alive QLXCDBurn is made from the stand-in, which answers and records as told.
class StandIn {
public:
    explicit StandIn(const char* pDrive)
    {
        tLibrary = StandInPath();
        pPrevious = QLXCDBurnServerSet(tLibrary.c_str());
        ::SetEnvironmentVariableA("QLX_CDBURN_DRIVE", pDrive);
        ::SetEnvironmentVariable(TEXT("QLX_CDBURN_LOG"), (dir / TEXT("cdburn.log")).c_str());
    }
    ~StandIn()
    {
        QLXCDBurnServerSet(pPrevious);
        ::SetEnvironmentVariableA("QLX_CDBURN_DRIVE", nullptr);
        ::SetEnvironmentVariableA("QLX_CDBURN_LOG", nullptr);
        ::SetEnvironmentVariableA("QLX_CDBURN_FAIL", nullptr);
    }
    std::string Log() const
    {
        return QLXTestFileExists(dir / TEXT("cdburn.log")) ? QLXTestReadFile(dir / TEXT("cdburn.log")) : "";
    }

private:
    QLXTestTempDir dir;
    QLXString tLibrary;
    const TCHAR* pPrevious = nullptr;
};

} // namespace qlxcdburntest
