// The settings dialog's chooser of the database plug-in: a drop-down list bound
// to the Database setting, offering an empty entry and each loaded plug-in's
// description.  The plug-in host makes it.
#pragma once

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgComboBox.h"

class DatabaseSelect : public QLXDlgComboBox {
public:
    DatabaseSelect(TCHAR* pDatabase, size_t iSize, const QLXStrings& vDescriptions);
};
