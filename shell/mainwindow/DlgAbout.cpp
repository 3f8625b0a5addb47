/*
 * Shows the About box: fixed product lines first, then three stored texts that are decoded when
 * Init() runs. Lines() splits each decoded text at its newlines, and each line is copied into a
 * buffer that vLines owns; the decoded text is then wiped and freed. The line buffers last as long
 * as the dialog and are wiped in its destructor. menuAbout() leads here through
 * lumtrakAboutShow(), which runs the box as a local object.
 */
#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgButton.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgCentre.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgSplash.h"

namespace {

// The lines decoded when the box opens.
constexpr QLXScrambled kAboutText1(L"Course records for instructors of career and technical education.");
constexpr QLXScrambled kAboutText2(L"Support: support@quillfeather.example\nTelephone: (555) 014-2600");
constexpr QLXScrambled kAboutText3(L"Licensed for use by one school site.");

} // namespace

DlgAbout::DlgAbout(QLXWin* pParent) : QLXDlg(TEXT("About LUMTRAK"), pParent)
{
    SystemMenu = true;
}

void DlgAbout::InitFields()
{
    QLXDlg::InitFields();
    DlgCentreOnMainWindow(Handle());
}

DlgAbout::~DlgAbout()
{
    for (TCHAR* p : vLines) {
        lumtrakWipeString(p);
        delete[] p;
    }
    vLines.clear();
}

// Gives at least one line: null or empty text yields a single empty line, and a newline at the
// very end adds an empty line after it.
std::vector<QLXString> DlgAbout::Lines(const wchar_t* pText)
{
    std::vector<QLXString> v;
    const wchar_t* p = pText != nullptr ? pText : L"";
    for (;;) {
        const wchar_t* pEnd = std::wcschr(p, L'\n');
        if (pEnd == nullptr) {
            v.push_back(QLXStringFromW(p));
            return v;
        }
        v.push_back(QLXStringFromW(std::wstring(p, pEnd).c_str()));
        p = pEnd + 1;
    }
}

void DlgAbout::Init()
{
    AddText(1, 0, lumtrakDataWarehouse ? TEXT("LUMTrak Data Warehouse 2.6b") : TEXT("LUMTrak 2.6b"), 0);
    AddText(3, 0, TEXT("Copyright (C) 1998-2007 Quillfeather Software. All rights reserved."), 0);
    AddText(4, 0, TEXT("LUMTrak is a trademark of Quillfeather Software."), 0);
    AddText(5, 0, TEXT("Quillfeather Software is not responsible for course data lost to a failing disk."), 0);
    // The three texts have one, two and one lines, so they fill rows 7 to 10; iRow ends at 11 and
    // the button goes to row 12.
    int iRow = 7;
    for (wchar_t* pText : {tDecoder.Decode(kAboutText1), tDecoder.Decode(kAboutText2), tDecoder.Decode(kAboutText3)}) {
        for (const QLXString& t : Lines(pText)) {
            TCHAR* pLine = new TCHAR[t.size() + 1];
            std::memcpy(pLine, t.c_str(), (t.size() + 1) * sizeof(TCHAR));
            vLines.push_back(pLine);
            AddText(iRow++, 0, pLine, 0);
        }
        lumtrakWipeString(pText);
        delete[] pText;
    }
    Add(iRow + 1, 0, new QLXDlgButtonEnd(TEXT("&Ok"), 0));
    QLXDlg::Init();
}

void lumtrakAboutShow()
{
    DlgAbout dlg(pLUMTRAKMainWindow);
    dlg.Run();
}

void menuAbout(QLXMenuItem*)
{
    lumtrakAboutShow();
}
