// What the OLE DB tests share: the workbook provider of the tests
// registered for each test (and every provider object released at its
// end), the full path of a workbook beside the tests and the message of a
// thrown error.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "framework/core/QLXError.h"
#include "platform/oledb/QLXOLEDBProvider.h"

// A workbook beside the test executables, as a full Windows path.
inline QLXString QLXOLEDBTestWorkbook(const TCHAR* pRelative)
{
    TCHAR a[MAX_PATH] = {};
    ::GetFullPathName(pRelative, MAX_PATH, a, nullptr);
    return a;
}

// The message of the error an action throws, empty when it throws none.
inline QLXString QLXOLEDBTestThrown(const std::function<void()>& fAction)
{
    try {
        fAction();
    } catch (QLXError* pError) {
        QLXString t = pError->Message();
        delete pError;
        return t;
    }
    return QLXString();
}

class QLXOLEDBProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hrCom = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        QLXOLEDBTestProvider::Reset();
        dwCookie = QLXOLEDBTestProvider::Register();
        ASSERT_NE(dwCookie, 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(QLXOLEDBTestProvider::Live(), 0) << "every provider object is released";
        QLXOLEDBTestProvider::Revoke(dwCookie);
        QLXOLEDBTestProvider::Reset();
        if (SUCCEEDED(hrCom))
            ::CoUninitialize();
    }

    HRESULT hrCom = E_FAIL;
    DWORD dwCookie = 0;
};
