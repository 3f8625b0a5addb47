#include "platform/crpe/QLXCrpeLayout.h"

#include <windows.h>

#include <cstdlib>

namespace {

bool Number(const std::string& s, int& r)
{
    if (s.empty() || s.size() > 9)
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9')
            return false;
    r = std::atoi(s.c_str());
    return true;
}

struct AreaName {
    int iCode;
    const char* pName;
};
const AreaName kAreas[] = {{3, "GroupHeader"}, {4, "Details"}, {5, "GroupFooter"}, {8, "ReportFooter"}};

} // namespace

bool QLXCrpeWords(const std::string& sLine, std::vector<std::string>& rWords)
{
    rWords.clear();
    size_t i = 0;
    const size_t n = sLine.size();
    while (i < n) {
        while (i < n && (sLine[i] == ' ' || sLine[i] == '\t' || sLine[i] == '\r'))
            ++i;
        if (i == n)
            break;
        std::string w;
        if (sLine[i] == '"') {
            ++i;
            bool bClosed = false;
            while (i < n) {
                if (sLine[i] == '"') {
                    if (i + 1 < n && sLine[i + 1] == '"') {
                        w += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    bClosed = true;
                    break;
                }
                w += sLine[i++];
            }
            if (!bClosed)
                return false;
        } else {
            while (i < n && sLine[i] != ' ' && sLine[i] != '\t' && sLine[i] != '\r')
                w += sLine[i++];
        }
        rWords.push_back(w);
    }
    return true;
}

int QLXCrpeArea(const std::string& sWord)
{
    for (const AreaName& a : kAreas)
        if (sWord == a.pName || sWord == std::to_string(a.iCode))
            return a.iCode;
    return 0;
}

const char* QLXCrpeAreaName(int iArea)
{
    for (const AreaName& a : kAreas)
        if (a.iCode == iArea)
            return a.pName;
    return "?";
}

bool QLXCrpeLayoutParse(const std::string& sText, QLXCrpeLayout& rLayout, std::string& rError)
{
    rLayout = QLXCrpeLayout();
    rError.clear();
    int iLine = 0;
    bool bBody = false;
    size_t iStart = 0;
    auto fail = [&](const std::string& s) {
        rError = "line " + std::to_string(iLine) + ": " + s;
        return false;
    };
    std::vector<std::string> w;
    while (iStart <= sText.size()) {
        size_t iEnd = sText.find('\n', iStart);
        if (iEnd == std::string::npos)
            iEnd = sText.size();
        const std::string sLine = sText.substr(iStart, iEnd - iStart);
        iStart = iEnd + 1;
        ++iLine;
        if (!QLXCrpeWords(sLine, w))
            return fail("unclosed quote");
        if (w.empty() || w[0][0] == ';')
            continue;
        const std::string& k = w[0];
        if (rLayout.iVersion == 0) {
            if (k != "QLXLayout" || w.size() != 2 || !Number(w[1], rLayout.iVersion) || rLayout.iVersion != 1)
                return fail("not a layout: \"QLXLayout 1\" expected");
            continue;
        }
        if (!bBody && (k == "Band" || k == "Begin"))
            bBody = true;
        if (bBody) {
            rLayout.vBody.push_back({iLine, w});
            continue;
        }
        if (k == "Page") {
            if (w.size() != 3 || !Number(w[1], rLayout.iPageWidth) || !Number(w[2], rLayout.iPageHeight) ||
                rLayout.iPageWidth < 72 || rLayout.iPageHeight < 72)
                return fail("Page width height");
        } else if (k == "Margins") {
            if (w.size() != 5)
                return fail("Margins left top right bottom");
            for (int i = 0; i < 4; ++i)
                if (!Number(w[static_cast<size_t>(i) + 1], rLayout.vMargin[i]) || rLayout.vMargin[i] < 0)
                    return fail("Margins left top right bottom");
        } else if (k == "Parameter") {
            if (w.size() != 3 || (w[2] != "String" && w[2] != "Boolean") || w[1].empty() || w[1].size() > 254)
                return fail("Parameter name String|Boolean");
            for (const QLXCrpeParameter& p : rLayout.vParameters)
                if (p.sName == w[1])
                    return fail("parameter named twice: " + w[1]);
            rLayout.vParameters.push_back({w[1], w[2] == "Boolean"});
        } else if (k == "Group") {
            if (w.size() != 2 || w[1].empty())
                return fail("Group field");
            rLayout.vGroups.push_back(w[1]);
        } else if (k == "SubReport") {
            QLXCrpeSubReport s;
            if (w.size() != 8 || (s.iArea = QLXCrpeArea(w[1])) == 0 || !Number(w[2], s.iGroup) ||
                !Number(w[3], s.iSection) || !Number(w[4], s.iNumber) || w[5].empty() || w[5].size() > 135 ||
                w[6] != "Link" || s.iGroup < 0 || s.iSection < 0 || s.iNumber < 0)
                return fail("SubReport area group section number name Link field");
            s.sName = w[5];
            s.sLink = w[7];
            for (const QLXCrpeSubReport& o : rLayout.vSubReports)
                if (o.sName == s.sName || (o.SectionCode() == s.SectionCode() && o.iNumber == s.iNumber))
                    return fail("sub-report named or placed twice: " + s.sName);
            rLayout.vSubReports.push_back(s);
        } else {
            return fail("unknown statement: " + k);
        }
    }
    if (rLayout.iVersion == 0)
        return fail("empty layout");
    return true;
}

bool QLXCrpeLayoutLoad(const char* pPath, QLXCrpeLayout& rLayout, std::string& rError)
{
    HANDLE h = ::CreateFileA(pPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        rError = "cannot open " + std::string(pPath) + ": error " + std::to_string(::GetLastError());
        return false;
    }
    std::string s;
    char a[4096];
    DWORD n = 0;
    while (::ReadFile(h, a, sizeof(a), &n, nullptr) && n > 0 && s.size() < (4u << 20))
        s.append(a, n);
    ::CloseHandle(h);
    return QLXCrpeLayoutParse(s, rLayout, rError);
}
