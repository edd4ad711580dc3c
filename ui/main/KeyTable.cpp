/*
 * Maps a key press to a command in two passes: first by key code with exact modifiers, then by the
 * typed character. The order matters, since the first match wins, and the context decides which
 * rows apply at all.
 */
#include "ui/main/KeyTable.h"

namespace tc
{

KeyCommand keyCommand (const juce::KeyPress& key, KeyContext context)
{
    // A marker drag holds a mouse button down, which would make the exact comparison for Escape
    // fail.
    const auto mods = key.getModifiers().withoutMouseButtons();
    const int code = key.getKeyCode();
    const juce::ModifierKeys none, command (juce::ModifierKeys::commandModifier),
        shiftCommand (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);

    // Key codes of letters differ between systems in case only.
    const auto letter = [code] (char c) {
        // 'z' (122) is raised to 'Z' (90) before comparing. Codes above 255 are left out, as they
        // stand for no such letter.
        return code == c
            || (code <= 255 && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) == (juce::juce_wchar) c);
    };

    if (code == ',' && mods == command)
        return KeyCommand::settings;
    if (code == juce::KeyPress::escapeKey && mods == none && context.markerPressed)
        return KeyCommand::cancelDrag;
    if (code == juce::KeyPress::spaceKey && mods == none)
        return KeyCommand::playPause;
    if (letter ('Z') && mods == command)
        return KeyCommand::undo;
    if (letter ('Z') && mods == shiftCommand)
        return KeyCommand::redo;
    if (letter ('Y') && mods == command)
        return KeyCommand::redo;

    const auto typed = key.getTextCharacter();
    if ((typed == 'b' || typed == 'B') && context.batchWindowExists)
        return KeyCommand::batchWindow;
    // The rows above work without a track, the ones below don't.
    if (! context.trackInstalled)
        return KeyCommand::none;
    switch (typed)
    {
        case '+':
        case '=': return KeyCommand::zoomIn;
        case '-':
        case '_': return KeyCommand::zoomOut;
        case '0': return KeyCommand::showWhole;
        case 'n':
        case 'N': return KeyCommand::nextCheck;
        default: return KeyCommand::none;
    }
}

} // namespace tc
