/*
 * Pure choices behind the settings dialog, mapping between menu items and stored values and
 * composing its text lines. outputSelection() and outputForItem() are inverses over one name list,
 * so both need the list the menu was built from.
 */
#include "ui/settings/SettingsDecisions.h"

#include "services/Updates.h"
#include "text/Translations.h"

namespace tc::settingsdialog
{

OutputSelection outputSelection (const juce::String& chosen, const juce::StringArray& names)
{
    if (chosen.isEmpty())
        return {};
    const auto i = names.indexOf (chosen, false);
    if (i >= 0)
        return { i + 2, {} };
    return { 1, tr ("%1 (not connected)", chosen) };
}

std::optional<juce::String> outputForItem (int itemId, const juce::StringArray& names)
{
    // No value means "change nothing", unlike the empty string of item 1, which is itself a
    // choice.
    if (itemId <= 0)
        return std::nullopt;
    if (itemId == 1)
        return juce::String();
    return names[itemId - 2]; // empty past the end
}

juce::String languageCode (int itemId)
{
    switch (itemId)
    {
        case 2: return "es";
        case 3: return "zh";
        case 4: return "ja";
        default: return "en";
    }
}

FolderLine folderLine (const juce::File& folder, bool isDirectory, const juce::File& defaultFolder,
                       const juce::File& home, const std::function<float (const juce::String&)>& width,
                       float maxWidth)
{
    const auto path = folder.getFullPathName();
    // The default folder counts as found even before it exists on disk.
    const bool found = isDirectory || path == defaultFolder.getFullPathName();
    // The path is cut so that the whole line fits, "(not found)" included: cut alone, a long
    // missing path would lose exactly the words that say it is missing.
    const auto line = [found] (const juce::String& text) { return found ? text : tr ("%1 (not found)", text); };

    auto text = path;
    const auto homePath = home.getFullPathName();
    // The added slash keeps a sibling out: with home /home/a, the path /home/ab/x stays whole
    // while /home/a/x becomes ~/x.
    if (homePath.isNotEmpty() && homePath != "/" && text.startsWith (homePath + "/"))
        text = "~" + text.substring (homePath.length());

    if (width (line (text)) > maxWidth)
    {
        // Stops at four characters, so even a tiny `maxWidth` leaves the end of the path readable;
        // the line may then be wider than asked.
        while (text.length() >= 5 && width (line ("..." + text)) > maxWidth)
            text = text.substring (1);
        text = "..." + text;
    }
    return { line (text), found };
}

bool canRestoreDefault (const juce::File& folder, const juce::File& defaultFolder)
{
    return folder.getFullPathName() != defaultFolder.getFullPathName();
}

juce::String versionLine()
{
    return "Tactora " + updates::runningVersion() + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "))
         + updates::host();
}

} // namespace tc::settingsdialog
