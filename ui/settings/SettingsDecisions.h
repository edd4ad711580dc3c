#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// What the settings dialog decides without a screen: which output item is ticked, what an
// item stands for, the language codes, the export folder line and the version line.
namespace tc::settingsdialog
{

/** The output menu's state: the item to select, and, when the chosen device is not in the
    list, the text the menu shows instead (then no item is ticked). Item 1 follows the
    system; entry i of `names` is item i + 2. Names compare exactly. */
struct OutputSelection
{
    int itemId = 1;
    juce::String notConnected;
};
OutputSelection outputSelection (const juce::String& chosen, const juce::StringArray& names);

/** The device an output item stands for: item 1 the system's (empty), item k >= 2 entry
    k - 2 (empty past the end); nothing for ids 0 and below. */
std::optional<juce::String> outputForItem (int itemId, const juce::StringArray& names);

/** The setting "language" for a language menu item: 2 "es", 3 "zh", 4 "ja", else "en". */
juce::String languageCode (int itemId);

/** The export folder line: the path, "~" for the home folder, with "(not found)" when the
    folder is neither an existing directory nor the default (paths compare exactly); the path
    is cut from its start behind "..." until the whole line fits `maxWidth` as `width`
    measures it. */
struct FolderLine
{
    juce::String text;
    bool found = false;
};
FolderLine folderLine (const juce::File& folder, bool isDirectory, const juce::File& defaultFolder,
                       const juce::File& home, const std::function<float (const juce::String&)>& width,
                       float maxWidth);

/** DEFAULT is enabled while the export folder is not the default one (exact paths). */
bool canRestoreDefault (const juce::File& folder, const juce::File& defaultFolder);

/** "Tactora 1.5.0  ·  <update host>". */
juce::String versionLine();

} // namespace tc::settingsdialog
