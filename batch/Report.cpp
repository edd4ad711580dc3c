/*
 * Turns a batch's analyses and result texts into a table and puts it on disk in one step.
 * writeReport builds the whole text in memory, a title row and then one row from line() per track,
 * which fills its cells through typeCell, csvField and resultCell. Only the finished text goes
 * through utf16 to become bytes, and these reach the target by way of a temporary. Nothing is kept
 * between calls.
 */
#include "batch/Report.h"

#include "text/Translations.h"
#include "text/LocaleFreeNumbers.h"
#include "batch/Item.h"
#include "writers/AudioFileWriting.h"
#include "writers/ExportNaming.h"

#include <algorithm>
#include <cstdint>

namespace tc::batch
{
namespace
{
// The doubled quotes keep a quote inside a name from ending the cell: My "Mix" becomes "My
// ""Mix""".
juce::String csvField (const juce::String& text)
{
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::String typeCell (const Grid& g)
{
    if (g.kind == Grid::speech)
        return tr ("speech");
    const auto kind = g.kind == Grid::vocal ? tr ("vocal") : tr ("full track");
    return g.beatsPerBar == 3 ? kind + ", 3/4" : kind;
}

// The meter the odd bars are counted in: the export's for waltzes, the grid's own else.
int oddBarMeter (const Grid& g, int meter)
{
    // 0 for speech and for grids not in three, which keeps the grid's own meter; a waltz gives 3
    // or 4, so an export meter of 4 counts its odd bars in fours.
    if (g.kind == Grid::speech || g.beatsPerBar != 3)
        return 0;
    return meter == 3 ? 3 : 4;
}

juce::String resultCell (const Analysis& a, const juce::String& result, const juce::File& out, int meter)
{
    auto text = result;
    // Only a result that is a file name can name the exported file beside the report.
    if (meter != 0 && usable (a) && result.isNotEmpty() && ! result.containsChar ('/')
        && out.getSiblingFile (result).existsAsFile())
    {
        const auto bars = audioexport::dawOddBars (a, oddBarMeter (a.grid, meter), 0);
        if (! bars.empty())
            text << " (" << tr ("odd bars: %1", audioexport::oddBarsList (bars, SIZE_MAX)) << ")";
    }
    // Quoted last, so the odd-bar note stays inside the same cell as the file name.
    return csvField (text);
}

// Each branch adds five cells between the file name and the result, so a row has seven, matching
// the title row. A new column needs a cell in all three branches and a title in writeReport.
juce::String line (const Analysis& a, const juce::String& result, const juce::File& out, int meter)
{
    juce::StringArray cells;
    cells.add (csvField (a.file.getFileName()));
    const auto& g = a.grid;
    if (! usable (a))
    {
        for (int i = 0; i < 5; ++i)
            cells.add ("-");
    }
    else if (g.kind == Grid::speech)
    {
        cells.add (typeCell (g));
        cells.add ("-");
        cells.add ("-");
        cells.add ("-");
        cells.add (juce::String ((int) g.checks.size()));
    }
    else
    {
        // An index of the 1 that is negative or past the last beat gives 0.0 rather than reading
        // outside the beats.
        const double one = g.one >= 0 && (size_t) g.one < g.beats.size() ? g.beats[(size_t) g.one] : 0.0;
        cells.add (typeCell (g));
        cells.add (fixedText (g.tempo, 2) + " BPM");
        cells.add (tr ("%1 s", fixedText (std::max (0.0, one), 3)));
        // Only a full track can be unsure: a share of 0.65 gives no, 0.7 gives yes, and a vocal
        // gives yes whatever its share.
        cells.add (g.kind == Grid::fullTrack && g.oneShare < 0.7 ? tr ("no") : tr ("yes"));
        cells.add (juce::String ((int) g.checks.size()));
    }
    cells.add (resultCell (a, result, out, meter));
    return cells.joinIntoString ("\t");
}

// UTF-16LE with its byte-order mark and CR LF line ends. JUCE's writeText writes one unit
// per character and so cuts everything above U+FFFF; this writes surrogate pairs.
juce::MemoryBlock utf16 (const juce::String& text)
{
    juce::MemoryOutputStream out;
    const auto unit = [&out] (uint32_t u) { out.writeShort ((short) (uint16_t) u); };
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (uint32_t) p.getAndAdvance();
        if (c == '\n')
        {
            unit ('\r');
            unit ('\n');
        }
        else if (c >= 0x10000)
        {
            // U+1F600 less 0x10000 is 0xF600: its upper bits give 0xD83D, its lower ten 0xDE00.
            unit (0xd800 + ((c - 0x10000) >> 10));
            unit (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
            unit (c);
    }
    return out.getMemoryBlock();
}
} // namespace

juce::Result writeReport (const std::vector<Analysis>& tracks, const juce::StringArray& results, const juce::File& out,
                          int meter)
{
    juce::String text;
    text << tr ("Track") << "\t" << tr ("Type") << "\t" << tr ("Tempo") << "\t" << tr ("The 1") << "\t"
         << tr ("The 1 sure") << "\t" << tr ("CHECK spots") << "\t" << tr ("Result") << "\n";
    for (size_t i = 0; i < tracks.size(); ++i)
        text << line (tracks[i], i < (size_t) results.size() ? results[(int) i] : juce::String(), out, meter) << "\n";

    const auto bytes = utf16 (text);
    writers::detail::TempBeside temp (out);
    bool ok = false;
    {
        // The inner scope closes the stream before replaceTarget moves the file; Windows won't
        // replace a file that is still open.
        juce::FileOutputStream stream (temp.getFile(), 16384);
        ok = stream.openedOk() && stream.write (bytes.getData(), bytes.getSize());
        if (ok)
        {
            // Short texts may sit in the stream's buffer after write() succeeds, so a full disk
            // may show only in the status after the flush.
            stream.flush();
            ok = stream.getStatus().wasOk();
        }
    }
    if (! ok || ! temp.replaceTarget())
        return juce::Result::fail (tr ("Can't write %1", out.getFullPathName()));
    return juce::Result::ok();
}

} // namespace tc::batch
