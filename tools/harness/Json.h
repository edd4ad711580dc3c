/*
 * Small helpers for writing JSON by hand: each returns the text of one value, and the caller joins
 * these with its own keys and commas.
 */
#pragma once

#include "text/LocaleFreeNumbers.h"

#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace tc::harness
{

/** Shortest round-trip text of a number, never through the C locale; null when not finite. */
inline std::string number (double v)
{
    return std::isfinite (v) ? shortestText (v) : "null";
}

template <typename T>
std::string numberArray (const std::vector<T>& values)
{
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            s += ',';
        s += number ((double) values[i]);
    }
    return s + "]";
}

inline std::string quoted (const std::string& text)
{
    std::string s = "\"";
    // Taken as unsigned so that UTF-8 bytes from 0x80 up can't turn negative and be escaped as
    // control characters; they go out unchanged.
    for (const unsigned char c : text)
    {
        switch (c)
        {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    char buf[8];
                    std::snprintf (buf, sizeof buf, "\\u%04x", c);
                    s += buf;
                }
                else
                    s += (char) c;
        }
    }
    return s + "\"";
}

} // namespace tc::harness
