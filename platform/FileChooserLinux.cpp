/*
 * Says no only when files and folders are both selectable; either one alone, or neither, gives
 * yes.
 */
#include "platform/FileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc::platform
{

bool systemChooserServes (int flags)
{
    using Browser = juce::FileBrowserComponent;
    const bool files = (flags & Browser::canSelectFiles) != 0, folders = (flags & Browser::canSelectDirectories) != 0;
    return ! (files && folders);
}

} // namespace tc::platform
