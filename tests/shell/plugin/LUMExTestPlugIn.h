// What the test plug-in hands back: each host service's answer.
#pragma once

class LUMTRAKConfiguration;
class LUMUndo;
class QLXDlg;
class QLXMenuItem;

struct LUMExTestAnswers {
    LUMTRAKConfiguration* pConfiguration;
    bool bTaskListProtected;
    bool bCurrListProtected;
    QLXMenuItem* pItem;
    QLXDlg* pMainWindow;
    LUMUndo* pSnapshot;
};
