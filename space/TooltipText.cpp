/*
 * Turns a tooltip into lines in two steps: the text is cut into unbreakable pieces, each measured
 * once, then the pieces are packed greedily into lines. The packing is repeated at narrower widths
 * to even the lines out, which is cheap because no text is measured again.
 */
#include "space/TooltipText.h"

#include <vector>

namespace tc::space
{
namespace
{
// A piece that is never broken: a word, or one character of a script without spaces with
// the punctuation that must follow it on its line.
struct Piece
{
    juce::String text;
    bool spaceBefore = false;
    bool lineBefore = false;
    float width = 0.0f;
};

bool unspaced (juce::juce_wchar c)
{
    return c >= 0x2E80 && c != 0x3000;
}

bool closing (juce::juce_wchar c)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe3\x80\x81\xe3\x80\x82\xef\xbc\x8c\xef\xbc\x8e\xef\xbc\x9a\xef\xbc\x9b"
                                                 "\xef\xbc\x81\xef\xbc\x9f\xef\xbc\x89\xe3\x80\x8d\xe3\x80\x8f\xe3\x80\x91"
                                                 "\xe3\x83\xbc\xe3\x83\xbb"))
               .containsChar (c)
        || c == ')' || c == ',' || c == '.' || c == ':' || c == ';' || c == '!' || c == '?';
}

bool opening (juce::juce_wchar c)
{
    return juce::String (juce::CharPointer_UTF8 ("\xef\xbc\x88\xe3\x80\x8c\xe3\x80\x8e\xe3\x80\x90")).containsChar (c) || c == '(';
}

std::vector<Piece> piecesOf (const juce::String& text, const juce::Font& font)
{
    std::vector<Piece> pieces;
    bool space = false, line = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n')
        {
            line = true;
            space = false;
            continue;
        }
        if (juce::CharacterFunctions::isWhitespace (c) || c == 0x3000)
        {
            // Blanks after a line feed are dropped, so a piece never carries both a space and a
            // break before it.
            space = ! line;
            continue;
        }
        // "BPM。次" gives two pieces: the letters join each other, the full stop joins them as
        // closing punctuation, and the last character starts anew. A space or line feed before a
        // character prevents any join.
        const bool joins = ! pieces.empty() && ! space && ! line
                        && (closing (c) || opening (pieces.back().text.getLastCharacter())
                            || (! unspaced (c) && ! unspaced (pieces.back().text.getLastCharacter())));
        if (joins)
            pieces.back().text += juce::String::charToString (c);
        else
            pieces.push_back ({ juce::String::charToString (c), space, line });
        space = line = false;
    }
    for (auto& piece : pieces)
        piece.width = font.getStringWidthFloat (piece.text);
    return pieces;
}

juce::StringArray fill (const std::vector<Piece>& pieces, float spaceWidth, float maxWidth)
{
    juce::StringArray lines;
    juce::String line;
    float width = 0.0f;
    for (const auto& piece : pieces)
    {
        const float gap = piece.spaceBefore && line.isNotEmpty() ? spaceWidth : 0.0f;
        // An empty line takes its piece whatever the width, so an overlong word can't produce a
        // blank line. Several line feeds in a row also make just one break.
        if (line.isNotEmpty() && (piece.lineBefore || width + gap + piece.width > maxWidth))
        {
            lines.add (line);
            line.clear();
            width = 0.0f;
        }
        else if (gap > 0.0f)
        {
            line << " ";
            width += gap;
        }
        line << piece.text;
        width += piece.width;
    }
    if (line.isNotEmpty())
        lines.add (line);
    return lines;
}
} // namespace

juce::StringArray tooltipLines (const juce::String& text, const juce::Font& font, float maxWidth)
{
    const auto pieces = piecesOf (text, font);
    const float spaceWidth = font.getStringWidthFloat (" ");
    auto lines = fill (pieces, spaceWidth, maxWidth);

    // The narrowest width that still needs no more lines: a last line of one word looks lost.
    float lo = maxWidth / 2.0f, hi = maxWidth;
    // Twelve halvings bring the range from half of maxWidth to 1/4096 of that: 200 px shrinks to
    // about 0.05. A single line has nothing to even out.
    for (int i = 0; i < 12 && lines.size() > 1; ++i)
    {
        const float mid = (lo + hi) / 2.0f;
        if (fill (pieces, spaceWidth, mid).size() <= lines.size())
            hi = mid;
        else
            lo = mid;
    }
    // Packs at hi, not at the last mid: hi is the bound that is known to need no extra line.
    return lines.size() > 1 ? fill (pieces, spaceWidth, hi) : lines;
}

} // namespace tc::space
