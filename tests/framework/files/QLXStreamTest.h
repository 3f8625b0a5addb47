// Helpers of the stream tests: bytes through a layered memory stream and
// back, bit strings, and test data.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinMemSerial.h"
#include "tests/support/QLXTestSupport.h"

using QLXBytes = std::string;

// Writes through a stack over memory (named "mem") and returns the stored bytes.
template <class Stack>
QLXBytes QLXTestStore(const QLXBytes& in, const wchar_t* pKey)
{
    Stack s;
    s.Open(TEXT("mem"), false);
    if constexpr (requires { s.KeySet(pKey); })
        s.KeySet(pKey);
    s.Write(in.data(), static_cast<std::uint32_t>(in.size()));
    s.Flush();
    s.Close();
    std::uint32_t n = 0;
    const std::uint8_t* p = s.Buffer(n);
    return QLXBytes(reinterpret_cast<const char*>(p), n);
}

struct QLXTestLoaded {
    QLXBytes data;     // what was delivered before the end or the error
    QLXString tError;  // "location|message", empty after a clean end
};

// Opens a stack for reading over a copy of stored bytes (named "mem").
template <class Stack>
void QLXTestOpenStored(Stack& s, const QLXBytes& stored, const wchar_t* pKey)
{
    auto* p = static_cast<std::uint8_t*>(std::malloc(stored.size() + 1));
    std::memcpy(p, stored.data(), stored.size());
    s.BufferSet(p, static_cast<std::uint32_t>(stored.size()));
    s.Open(TEXT("mem"), true);
    if constexpr (requires { s.KeySet(pKey); })
        s.KeySet(pKey);
}

// Reads stored bytes back through a stack, at most uLimit bytes.
template <class Stack>
QLXTestLoaded QLXTestLoad(const QLXBytes& stored, const wchar_t* pKey, std::size_t uLimit = SIZE_MAX)
{
    QLXTestLoaded r;
    Stack s;
    QLXTestOpenStored(s, stored, pKey);
    r.tError = QLXTestThrown([&] {
        bool bEof = false;
        while (r.data.size() < uLimit) {
            std::uint8_t b = s.ReadByte(bEof);
            if (bEof)
                break;
            r.data.push_back(static_cast<char>(b));
        }
    });
    if (r.tError == TEXT("(nothing thrown)"))
        r.tError.clear();
    return r;
}

// Bytes from a string of '0' and '1' (other characters ignored), most
// significant bit first, completed with zero bits.
inline QLXBytes QLXTestBits(const std::string& bits)
{
    QLXBytes out;
    unsigned v = 0, n = 0;
    for (char c : bits) {
        if (c != '0' && c != '1')
            continue;
        v = (v << 1) | unsigned(c - '0');
        if (++n == 8) {
            out.push_back(static_cast<char>(v));
            v = n = 0;
        }
    }
    if (n != 0)
        out.push_back(static_cast<char>(v << (8 - n)));
    return out;
}

// Undoes the chain of a stream written with an empty key.
inline QLXBytes QLXTestUnchain(const QLXBytes& stored)
{
    QLXBytes out;
    char prev = 0;
    for (char s : stored) {
        out.push_back(static_cast<char>(s ^ prev));
        prev = s;
    }
    return out;
}

// Test data of a kind, n bytes, reproducible from the seed.
enum class QLXTestPattern { Random, AllFF, LongRuns, Records };

inline QLXBytes QLXTestData(QLXTestPattern k, std::size_t n, unsigned uSeed)
{
    std::mt19937 rng(uSeed);
    QLXBytes out;
    out.reserve(n);
    while (out.size() < n) {
        switch (k) {
        case QLXTestPattern::Random:
            out.push_back(static_cast<char>(rng()));
            break;
        case QLXTestPattern::AllFF:
            out.push_back('\xFF');
            break;
        case QLXTestPattern::LongRuns: {
            // runs around and beyond the 253-byte limit, 0xFF among them
            static const char aBytes[] = {'\0', '\xFF', 'A', '\xFE'};
            out.append(1 + rng() % 700, aBytes[rng() % 4]);
            break;
        }
        case QLXTestPattern::Records: {
            // a record: kind, id, and UTF-16 text fields padded with zeros
            std::uint32_t aHead[2] = {rng() % 20, static_cast<std::uint32_t>(out.size())};
            out.append(reinterpret_cast<const char*>(aHead), sizeof(aHead));
            for (int f = 0; f < 3; ++f) {
                std::size_t len = rng() % 24, width = 80;
                for (std::size_t i = 0; i < width; ++i) {
                    wchar_t c = i < len ? static_cast<wchar_t>('a' + rng() % 26) : 0;
                    out.append(reinterpret_cast<const char*>(&c), sizeof(c));
                }
            }
            break;
        }
        }
    }
    out.resize(n);
    return out;
}
