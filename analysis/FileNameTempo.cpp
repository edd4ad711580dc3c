/*
 * Looks for a tempo in a file name with six patterns, from numbers marked "bpm" to numbers beside
 * a musical key. The first pattern whose match parses to a value in range decides.
 */
#include "analysis/FileNameTempo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <regex>

namespace tc
{
namespace
{
const std::array<std::regex, 6>& patterns()
{
    using R = std::regex;
    constexpr auto icase = R::ECMAScript | R::icase;
    // Note letters must be capitals, or the "a" in "take a - 95" would pass for a key.
    constexpr auto exact = R::ECMAScript;
    static const std::array<std::regex, 6> p {
        R (R"((?:^|[^\d.])(\d{2,3}(?:[.,]\d{1,2})?)\s*_?bpm)", icase),
        R (R"(bpm\s*_?(\d{2,3}(?:[.,]\d{1,2})?)(?![\d]))", icase),
        R (R"((?:^|[^\d])\d{1,2}[AB]\s*-\s*(\d{2,3}(?:[.,]\d{1,2})?)(?![\d]))", icase),
        R (R"((?:^|[\s(_-])[A-G][#b]?m?\s*-\s*(\d{2,3}(?:[.,]\d{1,2})?)(?![\d]))", exact),
        R (R"((?:^|[^\d.])(\d{2,3}(?:[.,]\d{1,2})?)\s*-\s*\d{1,2}[AB](?![\w]))", icase),
        R (R"(_[A-G][#b]?m?_(\d{2,3})_)", exact),
    };
    return p;
}

// The captured text is digits with at most one "." or ","; parsed without the C locale.
double parseTempo (std::string text)
{
    // std::from_chars accepts only a dot, so "124,5" is read as 124.5.
    std::replace (text.begin(), text.end(), ',', '.');
    double value = 0.0;
    const auto r = std::from_chars (text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() ? value : 0.0;
}
} // namespace

double bpmFromName (const std::string& name)
{
    for (const auto& pattern : patterns())
    {
        std::smatch m;
        if (! std::regex_search (name, m, pattern) || ! m[1].matched)
            continue;
        const double bpm = parseTempo (m[1].str());
        // An out-of-range number passes the search to the next pattern: "220bpm 8A - 95" gives 95.
        if (bpm >= 60.0 && bpm <= 200.0)
            return bpm;
    }
    return 0.0;
}

} // namespace tc
