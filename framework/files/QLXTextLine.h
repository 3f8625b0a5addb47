// The line rule shared by the file readers.
//
// A line ends at LF, at CR, or at CR LF (both taken); the ends are not
// stored.  At most cch - 1 characters are kept and always terminated; the
// rest of a longer line is left for the next call.  bEof is set when the end
// of the data was met before a line end.
#pragma once

#include <cstddef>

// get(bEof) takes the next character; peek(bEof) looks at it without taking it.
template <class C, class Get, class Peek>
void QLXTextLineRead(C* pLine, size_t cch, bool& bEof, Get&& get, Peek&& peek)
{
    bEof = false;
    if (cch == 0)
        return;
    size_t i = 0;
    bool bLineEnd = false;
    while (i + 1 < cch && !bEof && !bLineEnd) {
        C c = get(bEof);
        if (bEof)
            break;
        if (c == static_cast<C>('\n')) {
            bLineEnd = true;
        } else if (c == static_cast<C>('\r')) {
            bLineEnd = true;
            bool bPeekEof = false;
            if (peek(bPeekEof) == static_cast<C>('\n') && !bPeekEof)
                get(bPeekEof);
        } else {
            pLine[i++] = c;
        }
    }
    pLine[i] = 0;
}
