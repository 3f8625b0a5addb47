// The articulation converter: the open course's task list written, as a copy,
// into a folder of the user's choice with its entries re-typed by a transform
// table, so that the file serves a partner college as an articulation
// curriculum.  The open course itself is never changed nor overwritten.
#pragma once

#include <map>

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlg.h"

class LUMTRAKCourse;
class LUMTRAKTask;
class QLXMenuItem;

class LUMToArtTrans {
public:
    // pDefinitions null or empty: the built-in table; iFirstEntry is the
    // index of the first task-list entry that is re-typed.
    LUMToArtTrans(LUMTRAKCourse& rCourseIn, const TCHAR* pDefinitions, unsigned iFirstEntryIn);
    virtual ~LUMToArtTrans();

    // Copies the course, re-types the copy's entries and saves it under
    // tOutput; failures are QLXFatalError ("LUMToArtTrans::Convert()").
    void Convert(const QLXString& tOutput);
    // The code an entry code becomes; empty for a code the table lacks.
    QLXString Transform(const QLXString& tCode) const;
    // The entry code of a task: "T", "TP", "KS", "PE" or "MC".
    static const TCHAR* Code(const LUMTRAKTask& rTask) noexcept;

private:
    void TransInit(const TCHAR* pDefinitions);

    LUMTRAKCourse& rCourse;
    QLXString tDefinitions;
    unsigned iFirstEntry;
    std::map<QLXString, QLXString> mTransform;
};

// "Convert LUM Course File to Articulation File": the output folder.
class DlgArticulationOutput : public QLXDlg {
public:
    static constexpr int OutputChars = 260;
    DlgArticulationOutput();
    void Init() override;
    // Empties the field and runs the dialog.
    INT_PTR Run(bool bDisplayOnly = false) override;
    // The "Browse for Output Folder" button's work.
    void Browse();
    QLXString Output() const { return tOutput; }

    TCHAR tOutput[OutputChars + 1] = {};
};

// Checks the course's task list, asks for the output folder and converts.
void lumtrakArticulationExport(LUMTRAKCourse& rCourse);
// File > Export > "&Articulation Curriculum": the open course.
void menuExportArticulation(QLXMenuItem* pItem);
