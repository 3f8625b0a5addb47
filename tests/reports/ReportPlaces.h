// Where a report's texts land: on a page of the PDF the engine wrote, and on
// the page its preview window paints (read from the enhanced metafile the
// engine writes for a test), each character's left edge and the baseline in
// points from the page's top left, so the two can be compared.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"

namespace reporttest {

struct PlacedText {
    std::string sText;
    std::vector<double> vX;
    double y = 0;
};

// The texts of page iPage (from 0) of the engine's PDF; empty when it has no such page.
std::vector<PlacedText> PdfPageTexts(const std::string& sPdf, size_t iPage = 0);
// The texts the preview window paints on its shown page; empty when it painted none in 10 s.
std::vector<PlacedText> PreviewTexts(HWND hPreview, const QLXString& tMetafile);
// What differs between the two beyond the tolerance in points: "" when every
// text of either is on the other at the same places, character by character.
std::string PlacesDiffer(const std::vector<PlacedText>& vPreview, const std::vector<PlacedText>& vPdf,
                         double dTolerance);

// Runs a builder to a PDF and then to its preview (the window titled
// pTitle), expects the preview's page 1 to place every text as the PDF does,
// keeps a picture of the window beside the tests (pPicture.png, when given),
// closes it and answers the items of its group tree.
std::vector<std::string> PreviewAsPdf(const char* pTitle, const std::function<void(const TCHAR*, bool*)>& fBuild,
                                      const QLXString& tFolder, const TCHAR* pPicture);

} // namespace reporttest
