// Toolkit objects placed above 4 GiB: any pointer squeezed through 32 bits on
// its way into a window and back fails here at once.
#include <cstdint>
#include <new>

#include "framework/ui/QLXDlgWin.h"
#include "framework/ui/QLXMenu.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_high_address_test {

// Memory reserved at a high address; objects of the classes below come from it.
class HighArena {
public:
    // Hands out the block from front to back, rounding each size up to a multiple of 16: 20 bytes
    // take (20 + 15) & ~15 = 32. Throws std::bad_alloc when the block could not be reserved or the
    // rest of it is too small.
    static void* Allocate(size_t iBytes)
    {
        HighArena& a = Get();
        size_t iAligned = (iBytes + 15) & ~static_cast<size_t>(15);
        if (a.pBase == nullptr || a.iUsed + iAligned > kSize)
            throw std::bad_alloc();
        void* p = a.pBase + a.iUsed;
        a.iUsed += iAligned;
        return p;
    }
    static BYTE* Base() { return Get().pBase; }

private:
    static constexpr size_t kSize = 16 << 20;
    HighArena()
    {
        // Tries 64 GiB, then 128, 256 and so on up to 32768 GiB. VirtualAlloc fails rather than
        // choosing another place when the asked address is taken, so pBase is either high or still
        // null.
        for (uintptr_t iGiB = 64; iGiB < 64 * 1024 && pBase == nullptr; iGiB *= 2)
            pBase = static_cast<BYTE*>(::VirtualAlloc(reinterpret_cast<void*>(iGiB << 30), kSize,
                                                      MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
    static HighArena& Get()
    {
        static HighArena a;
        return a;
    }
    BYTE* pBase = nullptr;
    size_t iUsed = 0;
};

// Mixed into the classes below to take their memory from the arena. Delete still runs the
// destructor but gives no memory back, as arena addresses must not reach the ordinary heap; the
// space stays used until the process ends.
struct High {
    static void* operator new(size_t iBytes) { return HighArena::Allocate(iBytes); }
    static void operator delete(void*) noexcept {}
};

struct HighEdit : High, TestEdit {
    using TestEdit::TestEdit;
};
struct HighButton : High, TestButton {
    using TestButton::TestButton;
};
struct HighDlg : High, TestDlg {
    HighDlg() : TestDlg(TEXT("High")) {}
};
struct HighMenu : High, QLXMenu {
    HighMenu() : QLXMenu(false, true, TEXT("High")) {}
};
struct HighDlgWin : High, QLXDlgWin {
    HighDlgWin() : QLXDlgWin(TEXT("QLXHighAddressTest")) {}
};

// 0xFFFFFFFF is the last address that fits in 32 bits, so anything greater loses bits when cut to
// that width.
bool Above4G(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) > 0xFFFFFFFFull;
}

int gHighCalls = 0;
// Counts a call only if the way from the item through its popup to the bar still gives a high
// address.
void HighCallback(QLXMenuItem* pItem)
{
    // The item comes from the ordinary heap; the menu bar that routed it does not.
    if (pItem->Menu() != nullptr && Above4G(pItem->Menu()->Parent()))
        ++gHighCalls;
}

class HighAddressTest : public UiTest {};

} // namespace qlx_high_address_test

using namespace qlx_high_address_test;

TEST_F(HighAddressTest, DialogsControlsMenusAndWindowsWorkAbove4GiB)
{
    ASSERT_NE(HighArena::Base(), nullptr) << "no memory could be reserved above 4 GiB";
    ASSERT_TRUE(Above4G(HighArena::Base()));

    static TCHAR value[32] = TEXT("high");
    auto* pDlg = new HighDlg;
    auto* pEdit = new HighEdit(value, QLXCount(value));
    auto* pOk = new HighButton(TEXT("OK"));
    ASSERT_TRUE(Above4G(pDlg) && Above4G(pEdit) && Above4G(pOk));
    pDlg->Add(0, 0, pEdit);
    pDlg->Add(1, 0, pOk);
    {
        // The enclosing block ends this answer before the window part of the test sets up its own.
        ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            EXPECT_EQ(pDialog, pDlg);
            EXPECT_EQ(QLXWinBoundGet(hWnd), pDlg);
            EXPECT_EQ(QLXWinBoundGet(pEdit->Handle()), pEdit);
            ::SetWindowText(pEdit->Handle(), TEXT("higher"));
            pOk->Click(hWnd);
        });
        EXPECT_EQ(pDlg->Run(), IDOK);
    }
    EXPECT_EQ(QLXString(value), QLXString(TEXT("higher")));
    delete pDlg;

    auto* pWin = new HighDlgWin;
    auto* pMenu = new HighMenu;
    // Passing null makes the bar create the popup itself, so only the bar is a HighMenu.
    QLXMenuItem* pItem = pMenu->PopupAdd(TEXT("&File"), 0, TEXT(""), nullptr)
                             ->ItemAdd(TEXT("&Go"), 0, TEXT(""), &HighCallback);
    pWin->MenuSet(pMenu);
    auto* pEnd = new HighButton(TEXT("End"), {}, true, 5);
    pWin->Add(0, 0, pEnd);
    // Reset so that the later check for 1 counts this window's command alone.
    gHighCalls = 0;
    {
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            // The window must give back the full pointer, seen here as its QLXWin base.
            EXPECT_EQ(QLXWinWindowGet(hWnd), static_cast<QLXWin*>(pWin));
            ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(pItem->Id(), 0), 0);
            pEnd->Click(hWnd);
        });
        EXPECT_EQ(pWin->Run(), 5);
    }
    EXPECT_EQ(gHighCalls, 1);
    // MenuSet leaves the menu with the caller, so the test deletes both, the window first.
    delete pWin;
    delete pMenu;
}
