// The main window's six toolbar commands.  Each button writes its own line
// to the activity trace, then asks the main dialog for its one operation.
#pragma once

#include "framework/ui/QLXToolBar.h"

#define DLG_TOOLBAR_BUTTON(name)                     \
    class name : public QLXToolBarButton {           \
    public:                                          \
        name();                                      \
        int Command(const QLXMesg& rMsg) override;   \
    };
DLG_TOOLBAR_BUTTON(TBDelete)
DLG_TOOLBAR_BUTTON(TBFind)
DLG_TOOLBAR_BUTTON(TBNew)
DLG_TOOLBAR_BUTTON(TBPrint)
DLG_TOOLBAR_BUTTON(TBSave)
DLG_TOOLBAR_BUTTON(TBUndo)
#undef DLG_TOOLBAR_BUTTON
