// The link to the HotSync notifier library "Zuvi\LUMNotif.dll" in the
// program's folder.  Made at start-up only when that file exists.
#pragma once

#include <memory>

#include "framework/core/QLXDLL.h"
#include "shell/services/LUMTRAKNotifierLink.h"

class LUMTRAKNotification : public LUMTRAKNotifierLink {
public:
    // Loads the library and binds "QLXLUMTRAKEdit"; throws when either fails.
    LUMTRAKNotification();
    ~LUMTRAKNotification() override;
    bool QLXLUMTRAKEdit(bool bBegin, const TCHAR* pMessage) override;

    // The library's full path: the program's folder, then "Zuvi\LUMNotif.dll".
    static QLXString Path();

private:
    using EditFn = unsigned char (*)(unsigned char bBegin, const wchar_t* pMessage);
    std::unique_ptr<QLXDLL> pLibrary;
    EditFn pEdit = nullptr;
};
