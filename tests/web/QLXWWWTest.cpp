#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXLogTest.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXWebStandIn.h"
#include "tests/web/QLXWebTestApp.h"
#include "web/QLXWWW.h"

namespace qlxwww_test {

struct Reply {
    unsigned char* p = nullptr;
    DWORD n = 0;
    ~Reply() { std::free(p); }
};

// Runs a request and returns the message of the error it threw, or "" on success.
std::wstring RequestError(QLXWWWRequest& r, Reply& tReply, const char* pBody = "ab")
{
    return QLXTestCatch([&] {
               r.Request(L"POST", L"lumguid/lumguid.dll/lumguid", nullptr, nullptr, pBody,
                         static_cast<DWORD>(std::strlen(pBody)), &tReply.p, &tReply.n);
           }).tMessage;
}

class WWWTest : public ::testing::Test {
protected:
    void SetUp() override { QLXWebTestApp(); }
};

TEST_F(WWWTest, RequestReturnsWholeAnswerTerminatedAndSendsBody)
{
    QLXWebStandIn tServer(QLXWebStandIn::Mode::Good, 4, 20);
    QLXWWWRequest r;
    r.Connect(L"127.0.0.1", tServer.Port(), nullptr, nullptr);
    Reply tReply;
    ASSERT_EQ(L"", RequestError(r, tReply, "hello body"));
    std::wstring tExpected = std::wstring(L"LUMGUID:") + QLXWebStandIn::Id() + L"\r\n";
    ASSERT_EQ(tExpected.size() * 2, tReply.n);
    // Followed by a 16-bit zero, so it reads as a wide string.
    EXPECT_EQ(tExpected, std::wstring(reinterpret_cast<const wchar_t*>(tReply.p)));
    EXPECT_EQ("hello body", tServer.LastBody());
    EXPECT_EQ(0u, tServer.LastHead().find("POST "));
    EXPECT_NE(std::string::npos, tServer.LastHead().find("lumguid/lumguid.dll/lumguid"));

    // A second request on the same connection works too.
    Reply tAgain;
    EXPECT_EQ(L"", RequestError(r, tAgain));
    EXPECT_EQ(2, tServer.Requests());
}

TEST_F(WWWTest, EmptyAnswerHasLengthZero)
{
    QLXWebStandIn tServer(QLXWebStandIn::Mode::Empty, 2, 20);
    QLXWWWRequest r;
    r.Connect(L"127.0.0.1", tServer.Port(), nullptr, nullptr);
    Reply tReply;
    tReply.n = 99;
    ASSERT_EQ(L"", RequestError(r, tReply));
    EXPECT_EQ(0u, tReply.n);
    ASSERT_NE(nullptr, tReply.p);
    EXPECT_EQ(0, tReply.p[0] | tReply.p[1]);
}

TEST_F(WWWTest, ConnectTwiceThrowsAndCloseAllowsAnotherConnect)
{
    QLXWWWRequest r;
    EXPECT_FALSE(r.Connected());
    r.Connect(L"127.0.0.1", 1, nullptr, nullptr);
    try {
        r.Connect(L"127.0.0.1", 1, nullptr, nullptr);
        ADD_FAILURE() << "second connect accepted";
    } catch (QLXError* e) {
        EXPECT_STREQ(L"hConnect!=NULL", e->Message());
        EXPECT_STREQ(L"QLXWWWRequest::Connect()", e->Location());
        QLXErrorEnd(e);
    }
    r.ConnectClose();
    EXPECT_FALSE(r.Connected());
    r.Connect(L"127.0.0.1", 1, nullptr, nullptr);
}

TEST_F(WWWTest, FailedExchangesThrow)
{
    // Nothing listening, a server that drops the connection unanswered, an answer that arrives in two parts.
    {
        QLXWWWRequest r;
        r.Connect(L"127.0.0.1", QLXWebStandIn::ClosedPort(), nullptr, nullptr);
        Reply tReply;
        std::wstring t = RequestError(r, tReply);
        EXPECT_EQ(0u, t.find(L"Unable to send request: 0x")) << t;
        EXPECT_EQ(nullptr, tReply.p);
    }
    {
        QLXWebStandIn tServer(QLXWebStandIn::Mode::NoAnswer, 4, 20);
        QLXWWWRequest r;
        r.Connect(L"127.0.0.1", tServer.Port(), nullptr, nullptr);
        Reply tReply;
        EXPECT_EQ(L"Connection closed before the server answered: 0x00002f78", RequestError(r, tReply));
        EXPECT_EQ(nullptr, tReply.p);
    }
    {
        QLXWebStandIn tServer(QLXWebStandIn::Mode::Split, 2, 20);
        QLXWWWRequest r;
        r.Connect(L"127.0.0.1", tServer.Port(), nullptr, nullptr);
        Reply tReply;
        EXPECT_EQ(L"Extra response data available", RequestError(r, tReply));
    }
}

TEST(WWWDownload, FixInternetFileName)
{
    QLXWebTestApp();
    struct Case {
        const wchar_t* pIn;
        const wchar_t* pOut;
        bool bReported;
    } vCases[] = {
        {L"a b", L"a%20b", true},
        {L"dir\\file.txt", L"dir/file.txt", true},
        {L"Az09_/.-():", L"Az09_/.-():", false},
        {L"x&y", L"x%26y", true},
        {L"\u00e9", L"%e9", true},
        {L"\u20ac", L"%20ac", true},
        {L"", L"", false},
    };
    for (const Case& c : vCases) {
        QLXTestBoxes tBoxes;
        EXPECT_EQ(std::wstring(c.pOut), QLXWWWDownload::FixInternetFileName(c.pIn)) << c.pIn;
        ASSERT_EQ(c.bReported ? 1u : 0u, tBoxes.Count()) << c.pIn;
        if (c.bReported) {
            EXPECT_EQ(std::wstring(L"QLXWWWDownload::FixInternetFileName(): '") + c.pOut + L"'<-'" + c.pIn + L"'",
                      tBoxes.Shown()[0].tText);
        }
    }
}

std::string ReadAll(const std::wstring& tPath)
{
    std::string t;
    FILE* f = ::_wfopen(tPath.c_str(), L"rb");
    if (f == nullptr)
        return "<missing>";
    char v[512];
    size_t n;
    while ((n = std::fread(v, 1, sizeof(v), f)) > 0)
        t.append(v, n);
    std::fclose(f);
    return t;
}

TEST(WWWDownload, ReadCopiesLocalFilesAndReportsMissingOnes)
{
    QLXWebTestApp();
    QLXTestTempDir tDir;
    std::wstring tSource = tDir.Path() + L"\\source.bin";
    std::string tData(10000, 'x');
    tData[4095] = 'y';
    QLXTestWriteFile(tSource, tData);
    QLXWWWDownload d(nullptr);
    QLXTestBoxes tBoxes;
    d.Read(tSource.c_str(), (tDir.Path() + L"\\copy.bin").c_str());
    EXPECT_EQ(tData, ReadAll(tDir.Path() + L"\\copy.bin"));
    EXPECT_EQ(0u, tBoxes.Count());

    std::wstring tMissing = tDir.Path() + L"\\missing.bin";
    d.Read(tMissing.c_str(), (tDir.Path() + L"\\copy2.bin").c_str());
    ASSERT_EQ(1u, tBoxes.Count());
    EXPECT_EQ(L"Unable to read file: " + tMissing, tBoxes.Shown()[0].tText);
}

TEST(WWWDownload, ReadFromWebWritesBodyAndReportsNotFound)
{
    QLXWebTestApp();
    QLXTestTempDir tDir;
    std::wstring tFile = tDir.Path() + L"\\page.bin";
    QLXWWWDownload d(nullptr);
    {
        QLXWebStandIn tServer(QLXWebStandIn::Mode::NoPrefix, 4, 20);
        // The scheme is recognised whatever its case.
        std::wstring tURL = L"HTTP://127.0.0.1:" + std::to_wstring(tServer.Port()) + L"/file.txt";
        QLXTestBoxes tBoxes;
        d.Read(tURL.c_str(), tFile.c_str());
        EXPECT_EQ(0u, tBoxes.Count());
        std::wstring tId = std::wstring(QLXWebStandIn::Id()) + L"\r\n";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tId.c_str()), tId.size() * 2), ReadAll(tFile));
    }
    {
        QLXWebStandIn tServer(QLXWebStandIn::Mode::NotFound, 4, 20);
        std::wstring tURL = L"http://127.0.0.1:" + std::to_wstring(tServer.Port()) + L"/gone.txt";
        QLXTestBoxes tBoxes;
        d.Read(tURL.c_str(), tFile.c_str());
        ASSERT_EQ(1u, tBoxes.Count());
        EXPECT_EQ(L"Unable to read file from internet: " + tURL + L", 'QLXWWWDownload::OpenURL()', 'File Not Found: " +
                      tURL + L"'",
                  tBoxes.Shown()[0].tText);
        EXPECT_EQ("", ReadAll(tFile));
    }
}

} // namespace qlxwww_test

using namespace qlxwww_test;

namespace qlxwww_test {

// Lines that reach the error log while a test runs.
std::vector<std::wstring> gLogged;
void LogSink(const wchar_t* pLocation, const wchar_t* pMessage)
{
    gLogged.push_back(std::wstring(pLocation) + L": " + pMessage);
}

struct ProxyAnswer {
    bool bAuthenticate = false;
    int iShown = 0;
    std::wstring tTitle;
    std::vector<std::wstring> vLabels;
    bool bPasswordHidden = false;
    std::wstring tPicture;
};

// Fills the dialog's fields as a user would and presses one of its buttons.
void AnswerProxy(QLXDlg* pDialog, HWND hWnd, void* pContext)
{
    auto& a = *static_cast<ProxyAnswer*>(pContext);
    ++a.iShown;
    wchar_t vTitle[128] = {};
    ::GetWindowTextW(hWnd, vTitle, 128);
    a.tTitle = vTitle;
    const auto& v = pDialog->Items();
    ASSERT_EQ(6u, v.size()); // two labels, two fields, two buttons
    a.vLabels = {v[0]->Title(), v[2]->Title(), v[4]->Title(), v[5]->Title()};
    ::SetWindowTextW(v[1]->Handle(), L"alice");
    ::SetWindowTextW(v[3]->Handle(), L"Pa55-word");
    a.bPasswordHidden = (::GetWindowLongPtrW(v[3]->Handle(), GWL_STYLE) & ES_PASSWORD) != 0;
    if (!a.tPicture.empty())
        QLXTestSaveWindowPicture(hWnd, a.tPicture);
    QLXDlgItem* pButton = a.bAuthenticate ? v[4] : v[5];
    ::SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(pButton->Id(), BN_CLICKED),
                   reinterpret_cast<LPARAM>(pButton->Handle()));
}

bool HasCredentials(const std::string& tHead)
{
    return tHead.find("Proxy-Authorization: Basic YWxpY2U6UGE1NS13b3Jk") != std::string::npos;
}

} // namespace qlxwww_test

TEST(WWWDownload, ProxyAsksThroughOurDialogAndTheCredentialsReachTheNextRequest)
{
    QLXWebTestApp();
    wchar_t vExe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, vExe, MAX_PATH);
    std::wstring tExeDir(vExe);
    tExeDir.resize(tExeDir.find_last_of(L'\\'));
    const struct {
        bool bAuthenticate;
        const char* pFile;
    } vCases[] = {{true, "id"}, {false, "credentials wanted"}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.bAuthenticate);
        QLXTestTempDir tDir;
        wchar_t vSaved[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, vSaved);
        ::SetCurrentDirectoryW(tDir.Path().c_str());
        QLXLogTestEnable(true);
        gLogged.clear();
        QLXErrorLogSink pOldSink = QLXErrorLogSinkSet(&LogSink);
        ProxyAnswer tAnswer;
        tAnswer.bAuthenticate = c.bAuthenticate;
        if (c.bAuthenticate)
            tAnswer.tPicture = tExeDir + L"\\web_proxy_authenticate.bmp";
        QLXDlgModalSeam tSeam{&AnswerProxy, &tAnswer, 10000};
        QLXDlgModalSeam tOldSeam = QLXDlgModalSeamSet(tSeam);

        QLXWebStandIn tServer(QLXWebStandIn::Mode::ProxyAuth, 8, 20);
        const std::wstring tURL = L"http://127.0.0.1:" + std::to_wstring(tServer.Port()) + L"/file.txt";
        const std::wstring tFile = tDir.Path() + L"\\page.bin";
        std::vector<QLXTestBoxes::Box> vBoxes;
        {
            QLXTestBoxes tBoxes;
            QLXWWWDownload d(nullptr);
            d.Read(tURL.c_str(), tFile.c_str());
            vBoxes = tBoxes.Shown();
        }
        QLXDlgModalSeamSet(tOldSeam);
        QLXErrorLogSinkSet(pOldSink);
        QLXLogTestEnable(false);
        const std::string tTrace = QLXTestReadFile(QLXLogTestObject().FileName());
        ::SetCurrentDirectoryW(vSaved);

        EXPECT_EQ(1, tAnswer.iShown) << "the challenge is answered once";
        EXPECT_EQ(L"Authenticate to Proxy Server", tAnswer.tTitle);
        EXPECT_EQ((std::vector<std::wstring>{L"User Name: ", L"Password: ", L"Authenticate", L"Cancel"}),
                  tAnswer.vLabels);
        EXPECT_TRUE(tAnswer.bPasswordHidden);
        const std::wstring tId = std::wstring(QLXWebStandIn::Id()) + L"\r\n";
        const std::string tExpected = c.bAuthenticate
                                          ? std::string(reinterpret_cast<const char*>(tId.c_str()), tId.size() * 2)
                                          : std::string(c.pFile);
        EXPECT_EQ(tExpected, ReadAll(tFile));
        const std::vector<std::string> vHeads = tServer.Heads();
        ASSERT_FALSE(vHeads.empty());
        EXPECT_FALSE(HasCredentials(vHeads.front()));
        EXPECT_EQ(c.bAuthenticate, HasCredentials(vHeads.back()));

        // The password reaches the proxy and nothing else: no box, log line or trace line.
        const std::wstring tPassword = L"Pa55-word";
        std::vector<std::wstring> vSeen;
        for (const auto& b : vBoxes)
            vSeen.push_back(b.tText);
        vSeen.insert(vSeen.end(), gLogged.begin(), gLogged.end());
        vSeen.push_back(std::wstring(reinterpret_cast<const wchar_t*>(tTrace.data()), tTrace.size() / 2));
        for (const std::wstring& t : vSeen)
            EXPECT_EQ(std::wstring::npos, t.find(tPassword)) << t;
        std::wstring tAllBoxes;
        for (const auto& b : vBoxes)
            tAllBoxes += b.tText + L"\n";
        if (c.bAuthenticate) {
            ASSERT_EQ(1u, vBoxes.size()) << tAllBoxes;
            EXPECT_EQ(L"QLXWWWDownload::AuthenticateProxy(): alice", vBoxes[0].tText);
        } else {
            EXPECT_TRUE(vBoxes.empty()) << tAllBoxes;
        }
    }
}
