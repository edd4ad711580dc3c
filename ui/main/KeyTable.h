#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc
{

/** What a key does in the main window. */
enum class KeyCommand
{
    none,        // not used: the key goes on to the window's parents
    settings,    // Ctrl+,
    cancelDrag,  // Escape during a marker press
    playPause,   // Space, used even without a track
    undo,        // Ctrl+Z
    redo,        // Shift+Ctrl+Z, Ctrl+Y
    batchWindow, // B
    zoomIn,      // + or =
    zoomOut,     // - or _
    showWhole,   // 0
    nextCheck    // N
};

/** What the window holds when the key comes. */
struct KeyContext
{
    bool markerPressed = false;
    bool batchWindowExists = false;
    bool trackInstalled = false;
};

/** The first row of the shortcut table that matches. Ctrl stands for the Mac's Cmd and Alt
    for its Option; the character keys read the typed character and ignore modifiers, so
    "+" works whichever key gives it. Pure. */
KeyCommand keyCommand (const juce::KeyPress& key, KeyContext context);

} // namespace tc
