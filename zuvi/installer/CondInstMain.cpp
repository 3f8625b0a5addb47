// The main routine of the conduit installer.
#include "framework/core/QLXApp.h"

int QLXApp::Main()
{
    return 0;
}
