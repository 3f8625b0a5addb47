// The Edit panes of the gap-analysis and mastery-grid elements (the element
// Edit pattern of panes/DlgElemEdit.h): an item also shows its mastery
// level, unless it has no children.
#pragma once

#include "model/LUMTRAKGapElem.h"
#include "panes/DlgElemEdit.h"

class LUMNavGapCategory;
class LUMNavGapHeading;
class LUMNavGapItem;
class LUMNavGridCategory;
class LUMNavGridHeading;
class LUMNavGridItem;

class DlgGapCategoryEdit : public DlgElemEdit<LUMNavGapCategory, LUMTRAKGapElem> {
public:
    explicit DlgGapCategoryEdit(DlgPaneMain pMain);
};

class DlgGapHeadingEdit : public DlgElemEdit<LUMNavGapHeading, LUMTRAKGapElem> {
public:
    explicit DlgGapHeadingEdit(DlgPaneMain pMain);
};

class DlgGapItemEdit : public DlgElemEdit<LUMNavGapItem, LUMTRAKGapElem> {
public:
    explicit DlgGapItemEdit(DlgPaneMain pMain);
};

class DlgGridCategoryEdit : public DlgElemEdit<LUMNavGridCategory, LUMTRAKGridElem> {
public:
    explicit DlgGridCategoryEdit(DlgPaneMain pMain);
};

class DlgGridHeadingEdit : public DlgElemEdit<LUMNavGridHeading, LUMTRAKGridElem> {
public:
    explicit DlgGridHeadingEdit(DlgPaneMain pMain);
};

class DlgGridItemEdit : public DlgElemEdit<LUMNavGridItem, LUMTRAKGridElem> {
public:
    explicit DlgGridItemEdit(DlgPaneMain pMain);
};
