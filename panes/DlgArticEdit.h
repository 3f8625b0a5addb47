// The Edit panes of the articulation elements (the element Edit pattern of
// panes/DlgElemEdit.h); the category's pane also carries the "Match
// Outcomes by Text" button.
#pragma once

#include "model/LUMTRAKArtic.h"
#include "panes/DlgElemEdit.h"

class LUMNavArticCategory;
class LUMNavArticHeading;
class LUMNavArticItem;

class DlgArticCategoryEdit : public DlgElemEdit<LUMNavArticCategory, LUMTRAKArtic> {
public:
    explicit DlgArticCategoryEdit(DlgPaneMain pMain);
};

class DlgArticHeadingEdit : public DlgElemEdit<LUMNavArticHeading, LUMTRAKArtic> {
public:
    explicit DlgArticHeadingEdit(DlgPaneMain pMain);
};

class DlgArticItemEdit : public DlgElemEdit<LUMNavArticItem, LUMTRAKArtic> {
public:
    explicit DlgArticItemEdit(DlgPaneMain pMain);
};
