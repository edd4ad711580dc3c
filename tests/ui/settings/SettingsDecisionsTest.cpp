/*
 * Checks the choices behind the settings dialog without opening a window or a device: menu items
 * to outputs and back, language codes, the folder line and the version line. Device names, folders
 * and the text measure are passed in, so those results don't depend on the machine. The current
 * language is shared state, set to English where captions with "(not connected)" or "(not found)"
 * are compared.
 */
#include "ui/settings/SettingsDecisions.h"

#include "services/Updates.h"
#include "text/Translations.h"

#include <gtest/gtest.h>

namespace
{
namespace s = tc::settingsdialog;

TEST (SettingsDecisions, OutputSelection)
{
    // Item 1 follows the system, so a device has its index plus 2. The empty name still takes up
    // its place: USB at index 2 is item 4, not 3.
    const juce::StringArray names { "Speakers", "", "USB" };
    const struct
    {
        const char* chosen;
        int item;
        const char* shown;
    } cases[] = {
        { "", 1, "" },
        { "Speakers", 2, "" },
        { "USB", 4, "" },
        { "usb", 1, "usb (not connected)" }, // names compare exactly
        { "Gone", 1, "Gone (not connected)" },
    };
    tc::setCurrentLanguage (0);
    for (const auto& c : cases)
    {
        const auto selection = s::outputSelection (c.chosen, names);
        EXPECT_EQ (selection.itemId, c.item) << c.chosen;
        EXPECT_EQ (selection.notConnected, c.shown) << c.chosen;
    }
}

TEST (SettingsDecisions, OutputItems)
{
    // The way back from item to name, index = item - 2: item 3 gives index 1, "USB".
    const juce::StringArray names { "Speakers", "USB" };
    EXPECT_EQ (s::outputForItem (1, names), juce::String());
    EXPECT_EQ (s::outputForItem (2, names), "Speakers");
    EXPECT_EQ (s::outputForItem (3, names), "USB");
    EXPECT_EQ (s::outputForItem (9, names), juce::String()); // past the end: follow the system
    // No item selected is no choice at all, unlike the empty string, which is the choice to follow
    // the system.
    EXPECT_FALSE (s::outputForItem (0, names).has_value());
    EXPECT_FALSE (s::outputForItem (-1, names).has_value());
}

TEST (SettingsDecisions, LanguageCodes)
{
    // Menu ids count from 1, so 0 and 5 lie outside the four languages and fall back to "en".
    const char* const codes[] = { "en", "en", "es", "zh", "ja", "en" };
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ (s::languageCode (id), codes[id]) << id;
}

TEST (SettingsDecisions, FolderLine)
{
    tc::setCurrentLanguage (0);
    // Home is matched as a whole folder: /home/pilotX begins with the same letters but gets no
    // "~".
    const juce::File home ("/home/pilot");
    const juce::File standard ("/home/pilot/Music/Tactora");
    // A fixed 7 px per character makes the cuts countable without a font.
    const auto sevenEach = [] (const juce::String& t) { return 7.0f * (float) t.length(); };
    const struct
    {
        const char* folder;
        bool isDirectory;
        const char* text;
        bool found;
    } cases[] = {
        { "/home/pilot/Music/Tactora", false, "~/Music/Tactora", true }, // the default, not made yet
        { "/home/pilot/Exports", true, "~/Exports", true },
        { "/home/pilot/Gone", false, "~/Gone (not found)", false },
        { "/home/pilot/Music/tactora", false, "~/Music/tactora (not found)", false }, // exact paths
        { "/home/pilotX/Exports", true, "/home/pilotX/Exports", true },
        { "/media/disk", true, "/media/disk", true },
    };
    for (const auto& c : cases)
    {
        const auto line = s::folderLine (juce::File (c.folder), c.isDirectory, standard, home, sevenEach, 452.0f);
        EXPECT_EQ (line.text, c.text) << c.folder;
        EXPECT_EQ (line.found, c.found) << c.folder;
    }

    // Too long: characters go from the start until "..." and the rest fit 452 px, that is
    // 64 characters of 7 px: "..." and the last 61.
    const auto deep = "/media/" + juce::String::repeatedString ("folder/", 20) + "end";
    // The path has 150 characters, 1050 px. 64 characters take 448 px and fit; 65 would take 455.
    const auto cut = s::folderLine (juce::File (deep), true, standard, home, sevenEach, 452.0f).text;
    EXPECT_EQ (cut, "..." + deep.getLastCharacters (61));

    // Never cut below four characters, however narrow.
    EXPECT_EQ (s::folderLine (juce::File (deep), true, standard, home, sevenEach, 10.0f).text,
               "..." + deep.getLastCharacters (4));
    // Missing: the path gives way so that "(not found)" still shows, 3 + 49 + 12 characters.
    EXPECT_EQ (s::folderLine (juce::File (deep), false, standard, home, sevenEach, 452.0f).text,
               "..." + deep.getLastCharacters (49) + " (not found)");
}

TEST (SettingsDecisions, DefaultAndVersion)
{
    const juce::File standard ("/home/pilot/Music/Tactora");
    EXPECT_FALSE (s::canRestoreDefault (standard, standard));
    // A difference in case alone already counts as another folder.
    EXPECT_TRUE (s::canRestoreDefault (juce::File ("/home/pilot/Music/tactora"), standard));
    EXPECT_TRUE (s::canRestoreDefault (juce::File ("/tmp/x"), standard));

    // The middle dot is two bytes in UTF-8, and juce::String takes a plain char pointer as ASCII,
    // hence the explicit CharPointer_UTF8.
    EXPECT_EQ (s::versionLine(), "Tactora 1.5.0" + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "))
                                     + tc::updates::host());
}
} // namespace
