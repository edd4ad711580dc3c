/*
 * Checks how a key press and the state of the window turn into one command. A single table pairs a
 * press and a context with the command expected, and one loop hands the rows to tc::keyCommand,
 * which gets nothing else to decide by. Rows that must match stand beside near misses with an
 * extra modifier, a missing modifier or another context, where the answer has to be none.
 */
#include "ui/main/KeyTable.h"

#include <gtest/gtest.h>

namespace
{
using tc::KeyCommand;
using M = juce::ModifierKeys;

// JUCE's commandModifier is Ctrl on Windows and Linux and Command on macOS, so the rows marked
// Ctrl hold for both. As plain ints the three can be joined with | and still convert to
// ModifierKeys in the rows.
constexpr int ctrl = M::commandModifier, shift = M::shiftModifier, alt = M::altModifier;

// Every row of the shortcut table, the cases where a row must not match, and the order in
// which the rows are tried.
TEST (KeyTable, EveryRowAndItsNearMisses)
{
    // The flags are, in order: a press under way, a batch window, a track. The context pressing
    // has the track flag too, so the plain Escape rows differ in the first flag alone.
    const tc::KeyContext idle {}, track { false, false, true }, pressing { true, false, true },
        batch { false, true, false };
    struct Case
    {
        // Key code, modifiers and typed character, which can disagree: Shift with the '=' key has
        // the code '=' and the character '+', while the number pad's plus has a code of its own
        // and the same '+'.
        juce::KeyPress key;
        tc::KeyContext context;
        KeyCommand expected;
        const char* what;
    };
    const Case cases[] = {
        { { ',', ctrl, ',' }, idle, KeyCommand::settings, "Ctrl+," },
        { { ',', 0, ',' }, track, KeyCommand::none, "a comma alone" },
        { { ',', ctrl | shift, '<' }, idle, KeyCommand::none, "Shift+Ctrl+," },

        { { juce::KeyPress::escapeKey, 0, 0 }, pressing, KeyCommand::cancelDrag, "Escape during a press" },
        { { juce::KeyPress::escapeKey, 0, 0 }, track, KeyCommand::none, "Escape without a press" },
        { { juce::KeyPress::escapeKey, shift, 0 }, pressing, KeyCommand::none, "Shift+Escape during a press" },

        { { juce::KeyPress::spaceKey, 0, ' ' }, idle, KeyCommand::playPause, "Space without a track is used" },
        { { juce::KeyPress::spaceKey, 0, ' ' }, track, KeyCommand::playPause, "Space" },
        { { juce::KeyPress::spaceKey, ctrl, ' ' }, track, KeyCommand::none, "Ctrl+Space" },

        { { 'z', ctrl, 'z' }, track, KeyCommand::undo, "Ctrl+z" },
        { { 'Z', ctrl, 'z' }, track, KeyCommand::undo, "Ctrl+Z by upper-case code" },
        { { 'Z', ctrl | shift, 'Z' }, track, KeyCommand::redo, "Shift+Ctrl+Z" },
        { { 'y', ctrl, 'y' }, track, KeyCommand::redo, "Ctrl+Y" },
        { { 'y', ctrl | shift, 'Y' }, track, KeyCommand::none, "Shift+Ctrl+Y" },
        { { 'z', ctrl | alt, 'z' }, track, KeyCommand::none, "Alt+Ctrl+Z" },
        { { 'z', 0, 'z' }, track, KeyCommand::none, "z alone" },

        { { 'b', 0, 'b' }, batch, KeyCommand::batchWindow, "b with a batch window" },
        { { 'B', shift, 'B' }, batch, KeyCommand::batchWindow, "B with a batch window" },
        { { 'b', ctrl, 'b' }, batch, KeyCommand::batchWindow, "Ctrl+B: modifiers not looked at" },
        { { 'b', 0, 'b' }, track, KeyCommand::none, "B without a batch window" },

        { { '=', 0, '=' }, track, KeyCommand::zoomIn, "=" },
        { { '=', shift, '+' }, track, KeyCommand::zoomIn, "+ typed with Shift" },
        { { juce::KeyPress::numberPadAdd, 0, '+' }, track, KeyCommand::zoomIn, "+ on the number pad" },
        { { '-', 0, '-' }, track, KeyCommand::zoomOut, "-" },
        { { '-', shift, '_' }, track, KeyCommand::zoomOut, "_" },
        { { '0', 0, '0' }, track, KeyCommand::showWhole, "0" },
        { { 'n', 0, 'n' }, track, KeyCommand::nextCheck, "n" },
        { { 'N', shift, 'N' }, track, KeyCommand::nextCheck, "N" },
        { { '+', 0, '+' }, idle, KeyCommand::none, "+ without a track" },
        { { '0', 0, '0' }, batch, KeyCommand::none, "0 without a track" },
        { { 'n', 0, 'n' }, idle, KeyCommand::none, "N without a track" },
        { { 'x', 0, 'x' }, track, KeyCommand::none, "any other key" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::keyCommand (c.key, c.context), c.expected) << c.what;
}

} // namespace
