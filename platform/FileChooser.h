#pragma once

/* Which file chooser serves a request: the system's own, or JUCE's browser. */
namespace tc::platform
{

/** Whether the system's own chooser can serve a juce::FileChooser launched with these
    juce::FileBrowserComponent flags. On Linux the system's choosers (zenity, kdialog)
    choose files or folders, never both at once: JUCE asks them for files alone then, so a
    chooser that offers both is JUCE's own browser. */
bool systemChooserServes (int flags);

} // namespace tc::platform
