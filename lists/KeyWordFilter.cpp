/*
 * Cuts text into a set of distinct lower-case words and tests a description by comparing word
 * beginnings. Match works on the words stored by the last Parse, so Parse must run again after the
 * buffer changes.
 */
#include "lists/KeyWordFilter.h"

#include <cwctype>

bool KeyWordFilter::IsWordStart(wchar_t c) noexcept
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

bool KeyWordFilter::IsWordChar(wchar_t c) noexcept
{
    return IsWordStart(c) || c == L'\'' || c == L'-' || c == L'.' || c == L'`';
}

void KeyWordFilter::Split(std::set<std::wstring>& rWords, const wchar_t* pText)
{
    rWords.clear();
    if (pText == nullptr)
        return;
    const wchar_t* p = pText;
    while (*p != 0) {
        while (*p != 0 && !IsWordStart(*p))
            ++p;
        std::wstring tWord;
        while (*p != 0 && IsWordChar(*p))
            tWord.push_back(*p++);
        // Empty only when the skip loop above reached the terminator, so the outer loop ends next.
        if (tWord.empty())
            continue;
        for (wchar_t& c : tWord)
            if (std::iswupper(static_cast<wint_t>(c)))
                c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        rWords.insert(tWord);
    }
}

void KeyWordFilter::Parse()
{
    Split(words, pText);
}

bool KeyWordFilter::Match(const wchar_t* pDescription) const
{
    if (words.empty())
        return true;
    std::set<std::wstring> vDescription;
    Split(vDescription, pDescription);
    // Both sides are lower case here: key "read" passes "Reading", but key "reading" fails on
    // "read".
    for (const std::wstring& k : words)
        for (const std::wstring& d : vDescription)
            if (d.size() >= k.size() && d.compare(0, k.size(), k) == 0)
                return true;
    return false;
}
