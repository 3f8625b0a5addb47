/*
 * Checks a rich text field that keeps its RTF as bytes inside a TCHAR buffer owned by the caller.
 * The first test calls the streaming methods directly, without a window, and compares what was
 * stored with what streams back. The others run modal dialogs: a callback acts on the live control
 * and ends the dialog, and the recorded results are compared after Run returns. Where the end of
 * the text matters, the buffer is first filled with stale bytes, so that reading too far shows.
 */
#include <richedit.h>

#include <cstring>
#include <string>

#include "framework/ui/QLXDlgStringRTF.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_stringrtf_test {

class StringRTFTest : public UiTest {};

// Counted in characters. The limit in bytes is this times sizeof(TCHAR), so 64 where a TCHAR has
// two bytes.
constexpr int kChars = 32;

// Enter is replaced, not extended: the base version does not run, and the count shows whether the
// field was entered at all.
class CountingRTF : public QLXDlgStringRTF {
public:
    using QLXDlgStringRTF::QLXDlgStringRTF;
    void Enter() override { ++iEnters; }
    int iEnters = 0;
};

// Stores bytes as the control would, in chunks, then reads back what streams in.
std::string StoreThenLoad(QLXDlgStringRTF& rField, const std::string& sRTF)
{
    // Writing goes in chunks of 7 bytes and reading in chunks of 5. Both are odd, so chunk borders
    // also fall in the middle of a two-byte TCHAR.
    rField.StreamOutBegin();
    for (size_t i = 0; i < sRTF.size(); i += 7) {
        LONG iDone = 0;
        LONG n = static_cast<LONG>(std::min<size_t>(7, sRTF.size() - i));
        rField.StreamOutData(reinterpret_cast<const BYTE*>(sRTF.data() + i), n, &iDone);
        // This holds for the text that is too long as well: a chunk is reported as taken in full
        // even when its end is cut off.
        EXPECT_EQ(n, iDone);
    }
    rField.StreamOutEnd();
    std::string sBack;
    rField.StreamInBegin();
    for (;;) {
        BYTE chunk[5];
        LONG iDone = 0;
        // A call that delivers no bytes marks the end of the text.
        rField.StreamInData(chunk, sizeof(chunk), &iDone);
        if (iDone == 0)
            break;
        sBack.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(iDone));
    }
    return sBack;
}

std::string Rtf(size_t iBytes)
{
    // The opening has 7 bytes and the closing brace 1, so Rtf(12) gets the 4 letters "hijk"
    // between them. The letter depends on its position, which makes a lost or shifted chunk
    // visible.
    std::string s = "{\\rtf1 ";
    while (s.size() + 1 < iBytes)
        s += 'a' + static_cast<char>(s.size() % 26);
    s += '}';
    return s.substr(0, iBytes);
}

} // namespace qlx_dlg_stringrtf_test

using namespace qlx_dlg_stringrtf_test;

TEST_F(StringRTFTest, WhatABufferHeldBeforeNeverStreamsBackIn)
{
    const size_t iCapacity = kChars * sizeof(TCHAR);
    // One byte is kept for the end of the text: with 64 bytes, 63 fit, while 64 are cut to 63 and
    // bring up one message box.
    struct Case {
        const char* pName;
        std::string sStored;   // empty: the buffer's bytes are set as sOld says
        std::string sOld;      // bytes in the buffer before (stale)
        std::string sExpect;
        size_t iBoxes;
    } cases[] = {
        {"even length after a longer text", Rtf(12), std::string(iCapacity, 'x'), Rtf(12), 0},
        {"odd length after a longer text", Rtf(13), std::string(iCapacity, 'x'), Rtf(13), 0},
        {"exactly what fits", Rtf(iCapacity - 1), std::string(iCapacity, 'x'), Rtf(iCapacity - 1), 0},
        {"one byte too long is cut", Rtf(iCapacity), std::string(iCapacity, 'x'), Rtf(iCapacity).substr(0, iCapacity - 1), 1},
        {"an empty buffer streams nothing", "", std::string(iCapacity, '\0'), "", 0},
        {"written the old way: one zero byte", "", Rtf(12) + std::string(1, '\0') + std::string(iCapacity - 13, 'x'), Rtf(12), 0},
    };
    for (const Case& c : cases) {
        QLXTestBoxes boxes;
        TCHAR buffer[kChars];
        // Copies the full capacity, so each sOld in the table must be at least that long.
        std::memcpy(buffer, c.sOld.data(), iCapacity);
        QLXDlgStringRTF field(buffer, kChars, 20);
        std::string sBack;
        if (!c.sStored.empty()) {
            sBack = StoreThenLoad(field, c.sStored);
        } else {
            field.StreamInBegin();
            BYTE chunk[64];
            LONG iDone = 0;
            // The comma calls StreamInData first and then tests the count it has just set.
            while (field.StreamInData(chunk, sizeof(chunk), &iDone), iDone != 0)
                sBack.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(iDone));
        }
        EXPECT_EQ(c.sExpect, sBack) << c.pName;
        EXPECT_EQ(c.iBoxes, boxes.Count()) << c.pName;
        // For 13 bytes and a two-byte TCHAR, (13 + 1) / 2 = 7 is the first character wholly behind
        // the text. The size test leaves out longer texts, where that index would fall outside the
        // buffer.
        if (!c.sStored.empty() && c.sStored.size() < iCapacity - sizeof(TCHAR)) {
            // A whole zero character follows the text.
            size_t iFirst = (c.sStored.size() + sizeof(TCHAR) - 1) / sizeof(TCHAR);
            EXPECT_EQ(0, buffer[iFirst]) << c.pName;
        }
    }
}

TEST_F(StringRTFTest, RoundTripThroughTheControlWithItsStyles)
{
    struct Case {
        int iRows;
        DWORD iSet, iClear;
    } cases[] = {{1, ES_AUTOHSCROLL, ES_MULTILINE | ES_AUTOVSCROLL},
                 {2, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0}};
    for (const Case& c : cases) {
        TCHAR buffer[2048];
        // Only one zero byte follows the RTF copied in below; behind it the buffer still holds x
        // characters, which must not show in the control.
        std::memset(buffer, 'x', sizeof(buffer));
        const char* pRtf = "{\\rtf1\\ansi Hello}";
        std::memcpy(buffer, pRtf, std::strlen(pRtf) + 1);
        // Both runs share the buffer. The first shows "Hello" and stores "Hi"; the second opens a
        // new dialog on it and must show "Hi".
        for (int iRun = 0; iRun < 2; ++iRun) {
            TestDlg dlg(TEXT("Rich Text"));
            auto* pField = new QLXDlgStringRTF(buffer, static_cast<int>(QLXCount(buffer)), 30, c.iRows);
            dlg.Add(0, 0, pField);
            QLXString tShown;
            DWORD iStyle = 0;
            ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
                tShown = WindowText(pField->Handle());
                iStyle = static_cast<DWORD>(::GetWindowLongPtr(pField->Handle(), GWL_STYLE));
                if (iRun == 0)
                    ::SetWindowText(pField->Handle(), TEXT("Hi"));
                // The text is fetched while the control still exists, before the dialog is ended.
                pDialog->ValueGet();
                pDialog->EndDialog(hWnd, IDOK);
            });
            dlg.Run();
            EXPECT_EQ(QLXString(iRun == 0 ? TEXT("Hello") : TEXT("Hi")), tShown) << c.iRows;
            EXPECT_EQ(c.iSet, iStyle & c.iSet) << c.iRows;
            EXPECT_EQ(0u, iStyle & c.iClear) << c.iRows;
            // Even after plain "Hi" was set, the buffer must hold RTF and not the bare text.
            EXPECT_EQ(0, std::strncmp(reinterpret_cast<const char*>(buffer), "{\\rtf", 5));
        }
    }
}

TEST_F(StringRTFTest, AnEmptyBufferLeavesTheControlEmpty)
{
    TCHAR buffer[64] = {};
    TestDlg dlg(TEXT("Rich Text"));
    auto* pField = new QLXDlgStringRTF(buffer, 64, 30);
    dlg.Add(0, 0, pField);
    // Starts at -1, so the expected 0 can come only from the callback.
    int iLength = -1;
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        iLength = ::GetWindowTextLength(pField->Handle());
        pDialog->EndDialog(hWnd, IDOK);
    });
    dlg.Run();
    EXPECT_EQ(0, iLength);
}

TEST_F(StringRTFTest, ADisplayOnlyFieldKeepsTheFocusFromNowhereWithoutEnterAndHandsItBackOtherwise)
{
    TCHAR buffer[64] = {};
    TCHAR other[16] = TEXT("other");
    TestDlg dlg(TEXT("Rich Text"));
    auto* pField = new CountingRTF(buffer, 64, 30);
    auto* pOther = new TestEdit(other, QLXCount(other));
    dlg.Add(0, 0, pField);
    dlg.Add(2, 0, pOther);
    HWND hFromNowhere = nullptr, hFromOther = nullptr;
    // The field gets the focus twice: first when no window has it, where it may keep it, then from
    // the other edit, which must get it back. Enter must not run in either case.
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        ::SetFocus(nullptr);
        ::SetFocus(pField->Handle());
        hFromNowhere = ::GetFocus();
        ::SetFocus(pOther->Handle());
        ::SetFocus(pField->Handle());
        hFromOther = ::GetFocus();
        pDialog->EndDialog(hWnd, IDOK);
    });
    dlg.Run(true);
    // The windows are gone by now, so the cached handles serve just as values to compare with
    // those recorded in the callback.
    EXPECT_EQ(pField->CachedHandle(), hFromNowhere);
    EXPECT_EQ(pOther->CachedHandle(), hFromOther);
    EXPECT_EQ(0, pField->iEnters);
}
