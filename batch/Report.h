#pragma once

#include "analysis/Analysis.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tc::batch
{

/** Writes a batch report: UTF-16 little-endian with the byte-order mark, CR LF line ends,
    a header of seven translated column titles, then one line per track with `results[i]`
    as its result (missing entries empty). Cells are TAB-separated; only Track and Result
    are quoted (a double quote, doubled inner quotes, a double quote). Characters above
    U+FFFF are written as surrogate pairs.

    `meter` 0 adds no odd-bar notes (a Live Set's report); 3 or 4 is the meter an export
    used for waltzes (any value other than 3 counts as 4): a usable track whose result
    names a file beside the report gets the bars of unusual length in that file appended.

    The text goes to a temporary beside `out` that replaces it only when completely
    written, so a failure leaves the old report (if any) and no temporary. Failure: the
    translated "Can't write %1" with the path of `out`. Any thread. */
juce::Result writeReport (const std::vector<Analysis>& tracks, const juce::StringArray& results, const juce::File& out,
                          int meter);

} // namespace tc::batch
