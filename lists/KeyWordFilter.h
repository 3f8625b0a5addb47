// The key words of an assess or cross-walk pane's "Key Words to Match" field
// and the test of one row's description against them.  A word starts at an
// ASCII letter or digit and goes on over letters, digits and ' - . `; every
// other character (all above 127 among them) ends it.  A row passes when any
// word of its description begins with any key word, ignoring case; with no
// key word every row passes.
#pragma once

#include <set>
#include <string>

class KeyWordFilter {
public:
    // pText: the pane's key-word buffer, read by Parse; not owned.
    explicit KeyWordFilter(const wchar_t* pText) noexcept : pText(pText) {}
    virtual ~KeyWordFilter() = default;

    void Parse();
    bool Match(const wchar_t* pDescription) const;
    size_t Count() const noexcept { return words.size(); }
    const std::set<std::wstring>& Words() const noexcept { return words; }

    static bool IsWordStart(wchar_t c) noexcept;
    static bool IsWordChar(wchar_t c) noexcept;
    static void Split(std::set<std::wstring>& rWords, const wchar_t* pText);

private:
    std::set<std::wstring> words;
    const wchar_t* pText;
};
