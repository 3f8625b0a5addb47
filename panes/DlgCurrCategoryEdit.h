// The Edit panes of the curriculum standards (the element Edit pattern of
// panes/DlgElemEdit.h).
#pragma once

#include "model/LUMTRAKCurrElem.h"
#include "panes/DlgElemEdit.h"

class LUMNavCurrCategory;
class LUMNavCurrHeading;
class LUMNavCurrItem;

class DlgCurrCategoryEdit : public DlgElemEdit<LUMNavCurrCategory, LUMTRAKCurrElem> {
public:
    explicit DlgCurrCategoryEdit(DlgPaneMain pMain);
};

class DlgCurrHeadingEdit : public DlgElemEdit<LUMNavCurrHeading, LUMTRAKCurrElem> {
public:
    explicit DlgCurrHeadingEdit(DlgPaneMain pMain);
};

class DlgCurrItemEdit : public DlgElemEdit<LUMNavCurrItem, LUMTRAKCurrElem> {
public:
    explicit DlgCurrItemEdit(DlgPaneMain pMain);
};
