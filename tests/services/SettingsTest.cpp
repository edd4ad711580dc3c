/*
 * Checks how stored settings text becomes typed values, where the settings file lives, when it is
 * written, and how the export folder is chosen. Tests either fill a property set directly or write
 * through a store and read the file back with a second one. The application's store, the temporary
 * home and the environment variables are shared by the whole process, so tests that change them
 * clear or restore them afterwards. Reading bad or missing data is expected to give the default
 * rather than an error.
 */
#include "services/Settings.h"

#include "services/LivelinkPlacement.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
using Reader = double (*) (const juce::PropertySet&);
namespace s = tc::settings;

// One row of the table below: the text stored under a key and the number its reader must give.
// Readers return double so that switches, choices, counts and levels fit in the same table.
struct KeyCase
{
    const char* key;
    std::optional<const char*> stored; // nullopt: key absent
    Reader read;
    double expected;
};

// A placement is made from two keys, while a table row stores one. The other key is absent and
// falls back to "intro" or "new", so the result depends on the row's key alone.
double placementOnOne (const juce::PropertySet& p)
{
    return tc::livelink::placementFromCodes (p.getValue ("clipStart", "intro"), p.getValue ("sendTo", "new")).clipOnOne;
}

// The counterpart for sendTo: clipStart is absent in those rows and stays at "intro".
double placementSelected (const juce::PropertySet& p)
{
    return tc::livelink::placementFromCodes (p.getValue ("clipStart", "intro"), p.getValue ("sendTo", "new")).toSelected;
}

// Each value goes through the store's file and back before it is read.
TEST (SettingsKeys, DefaultsValidationAndRoundTrip)
{
    tc::test::temporaryHome();
    // The default level is a float. 0.7f widened to double differs from the double 0.7 by more
    // than EXPECT_DOUBLE_EQ tolerates, so the expected value has to be widened in the same way.
    const double metronome = (double) 0.7f;
    // The rules differ from key to key. The waveform is trimmed and ignores case, clipStart is
    // trimmed but keeps case, and markers does neither. A level that is a finite number is
    // clamped, so "1.5" gives 1 and "-2" gives 0, but text that is not wholly a number, and "nan"
    // or "inf", gives the default instead. The batch gap accepts the listed choices alone: "16" is
    // kept, while "12" and "4x" both fall back to 8. For autoUpdateCheck "2" counts as on and
    // "yes" as off.
    const KeyCase cases[] = {
        { "waveform", std::nullopt, [] (auto& p) { return (double) s::waveformIsRgb (p); }, 0 },
        { "waveform", "RGB", [] (auto& p) { return (double) s::waveformIsRgb (p); }, 1 },
        { "waveform", " rgb ", [] (auto& p) { return (double) s::waveformIsRgb (p); }, 1 },
        { "waveform", "bands", [] (auto& p) { return (double) s::waveformIsRgb (p); }, 0 },
        { "autoUpdateCheck", std::nullopt, [] (auto& p) { return (double) s::autoUpdateCheck (p); }, 1 },
        { "autoUpdateCheck", "0", [] (auto& p) { return (double) s::autoUpdateCheck (p); }, 0 },
        { "autoUpdateCheck", "2", [] (auto& p) { return (double) s::autoUpdateCheck (p); }, 1 },
        { "autoUpdateCheck", "yes", [] (auto& p) { return (double) s::autoUpdateCheck (p); }, 0 },
        { "markers", std::nullopt, [] (auto& p) { return (double) s::markerSpacing (p); }, 0 },
        { "markers", "bar", [] (auto& p) { return (double) s::markerSpacing (p); }, 1 },
        { "markers", "8bars", [] (auto& p) { return (double) s::markerSpacing (p); }, 2 },
        { "markers", " bar", [] (auto& p) { return (double) s::markerSpacing (p); }, 0 }, // not trimmed
        { "markers", "Bar", [] (auto& p) { return (double) s::markerSpacing (p); }, 0 },
        // the level rule
        { "metronomeLevel", std::nullopt, [] (auto& p) { return s::metronomeLevel (p); }, metronome },
        { "metronomeLevel", "1.5", [] (auto& p) { return s::metronomeLevel (p); }, 1.0 },
        { "metronomeLevel", "-2", [] (auto& p) { return s::metronomeLevel (p); }, 0.0 },
        { "metronomeLevel", " 0.25 ", [] (auto& p) { return s::metronomeLevel (p); }, 0.25 },
        { "metronomeLevel", "0.5x", [] (auto& p) { return s::metronomeLevel (p); }, metronome },
        { "metronomeLevel", "loud", [] (auto& p) { return s::metronomeLevel (p); }, metronome },
        { "metronomeLevel", "", [] (auto& p) { return s::metronomeLevel (p); }, metronome },
        { "metronomeLevel", "nan", [] (auto& p) { return s::metronomeLevel (p); }, metronome },
        { "metronomeLevel", "inf", [] (auto& p) { return s::metronomeLevel (p); }, metronome },
        { "metronomeLevel", "0,5", [] (auto& p) { return s::metronomeLevel (p); }, metronome }, // never a locale comma
        { "musicLevel", std::nullopt, [] (auto& p) { return s::musicLevel (p); }, 1.0 },
        { "musicLevel", "0.5", [] (auto& p) { return s::musicLevel (p); }, 0.5 },
        { "musicLevel", "1e-1", [] (auto& p) { return s::musicLevel (p); }, 0.1 },
        { "exportFormat", std::nullopt, [] (auto& p) { return (double) s::exportFormat (p); }, 0 },
        { "exportFormat", "aiff", [] (auto& p) { return (double) s::exportFormat (p); }, 1 },
        { "exportFormat", "AIFF", [] (auto& p) { return (double) s::exportFormat (p); }, 0 },
        { "exportIntro", std::nullopt, [] (auto& p) { return (double) s::exportIntro (p); }, 0 },
        { "exportIntro", "1", [] (auto& p) { return (double) s::exportIntro (p); }, 1 },
        { "exportWaltzMeter", std::nullopt, [] (auto& p) { return (double) s::exportWaltzMeter (p); }, 4 },
        { "exportWaltzMeter", "3", [] (auto& p) { return (double) s::exportWaltzMeter (p); }, 3 },
        { "exportWaltzMeter", "5", [] (auto& p) { return (double) s::exportWaltzMeter (p); }, 4 },
        { "batchGap", std::nullopt, [] (auto& p) { return (double) s::batchGap (p); }, 8 },
        { "batchGap", "0", [] (auto& p) { return (double) s::batchGap (p); }, 0 },
        { "batchGap", "4", [] (auto& p) { return (double) s::batchGap (p); }, 4 },
        { "batchGap", "16", [] (auto& p) { return (double) s::batchGap (p); }, 16 },
        { "batchGap", "12", [] (auto& p) { return (double) s::batchGap (p); }, 8 },
        { "batchGap", "4x", [] (auto& p) { return (double) s::batchGap (p); }, 8 },
        { "batchWaltzes", std::nullopt, [] (auto& p) { return (double) s::batchWaltzes (p); }, 4 },
        { "batchWaltzes", "3", [] (auto& p) { return (double) s::batchWaltzes (p); }, 3 },
        { "batchTempo", std::nullopt, [] (auto& p) { return (double) s::batchTempoOne (p); }, 0 },
        { "batchTempo", "one", [] (auto& p) { return (double) s::batchTempoOne (p); }, 1 },
        { "batchTempo", "ONE", [] (auto& p) { return (double) s::batchTempoOne (p); }, 0 },
        { "clipStart", std::nullopt, placementOnOne, 0 },
        { "clipStart", "  one ", placementOnOne, 1 },
        { "clipStart", "One", placementOnOne, 0 },
        { "sendTo", std::nullopt, placementSelected, 0 },
        { "sendTo", "selected", placementSelected, 1 },
        { "sendTo", "SELECTED", placementSelected, 0 },
        { "language", "JA ", [] (auto& p) { return (double) s::language (p); }, 3 },
        { "language", "zh-Hans", [] (auto& p) { return (double) s::language (p); }, 2 },
        { "language", "es", [] (auto& p) { return (double) s::language (p); }, 1 },
        { "language", "fr", [] (auto& p) { return (double) s::language (p); }, 0 },
    };

    auto& store = tc::appSettings();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + (c.stored ? *c.stored : "(absent)"));
        // Without this the keys of earlier rows would stay in the store, and a row for an absent
        // key would find the value of the row before it.
        store.clear();
        if (c.stored)
            store.setValue (c.key, *c.stored);
        // Writes at once instead of waiting for the store's delayed save. If this failed, the
        // reload below would read the file of an earlier row, so the test stops here.
        ASSERT_TRUE (store.saveIfNeeded());
        const auto reloaded = tc::app::detail::makeSettingsStore (tc::settingsFile());
        EXPECT_DOUBLE_EQ (c.read (*reloaded), c.expected);
        if (c.stored)
        {
            // The file keeps the text exactly as it was set, even where the reader trims or
            // rejects it: " rgb " comes back with its spaces.
            EXPECT_EQ (reloaded->getValue (c.key), juce::String (*c.stored));
        }
    }
    // Leaves an empty store in memory and on disk, so the last row's language does not reach other
    // tests.
    store.clear();
    store.saveIfNeeded();
}

TEST (SettingsKeys, AudioOutputIsTrimmedAndDefaultsToFollowing)
{
    juce::PropertySet p;
    EXPECT_EQ (s::audioOutput (p), "");
    p.setValue ("audioOutput", "  USB Audio  ");
    EXPECT_EQ (s::audioOutput (p), "USB Audio");
}

TEST (SettingsKeys, LanguageDefaultFollowsTheSystemLocale)
{
    struct Case
    {
        const char* lcAll;
        const char* lang;
        int expected;
    };
    // LC_ALL outranks LANG even when it names no language: "C" with "es_ES.UTF-8" gives 0, not the
    // 1 of Spanish. An empty LC_ALL counts as unset, so "zh_CN.UTF-8" in LANG then gives 2.
    const Case cases[] = {
        { "ja_JP.UTF-8", "", 3 }, { "fr_FR.UTF-8", "", 0 }, { "", "zh_CN.UTF-8", 2 },
        { "C", "es_ES.UTF-8", 0 }, { "", "POSIX", 0 },      { "", "", 0 },
    };
    const auto saveAll = juce::SystemStats::getEnvironmentVariable ("LC_ALL", {});
    const auto saveLang = juce::SystemStats::getEnvironmentVariable ("LANG", {});
    // In POSIX this variable ranks between LC_ALL and LANG. A value from the machine running the
    // test could hide the LANG of a row, so it is saved and then unset.
    const auto saveMessages = juce::SystemStats::getEnvironmentVariable ("LC_MESSAGES", {});
    ::unsetenv ("LC_MESSAGES");
    // It has no language key, so the reader has to fall back to the locale.
    juce::PropertySet empty;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lcAll) + "/" + c.lang);
        ::setenv ("LC_ALL", c.lcAll, 1);
        ::setenv ("LANG", c.lang, 1);
        EXPECT_EQ (s::language (empty), c.expected);
    }
    ::setenv ("LC_ALL", saveAll.toRawUTF8(), 1);
    ::setenv ("LANG", saveLang.toRawUTF8(), 1);
    // Unlike the other two, this one was removed, so it is set again only if it had a value;
    // otherwise it stays absent.
    if (saveMessages.isNotEmpty())
        ::setenv ("LC_MESSAGES", saveMessages.toRawUTF8(), 1);
}

TEST (SettingsStore, LivesInTheConfigFolder)
{
    const auto home = tc::test::temporaryHome();
    EXPECT_EQ (tc::settingsFile(), home.getChildFile ("config/Quillmoor/Tactora.settings"));

    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // A relative path is ignored just like an empty one, and both fall back to .config under the
    // home folder. The base directory rules ask for absolute paths, and a relative one would move
    // the file with the working directory.
    for (auto value : { "relative/config", "" })
    {
        ::setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (tc::settingsFile(), home.getChildFile (".config/Quillmoor/Tactora.settings")) << value;
    }
    ::setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
}

TEST (SettingsStore, MissingOrMalformedFileGivesDefaults)
{
    const auto dir = tc::test::temporaryHome().getChildFile ("malformed");
    dir.createDirectory();
    // Empty, cut short, not XML, and well-formed XML with the wrong root. The last one holds a
    // valid batchGap of 4, so reading 8 shows that values under a foreign root are not picked up.
    const char* texts[] = { "", "<PROPERTIES><VALUE name=\"batchGap\" val=", "not xml at all \x01\x02",
                            "<?xml version=\"1.0\"?><OTHER><VALUE name=\"batchGap\" val=\"4\"/></OTHER>" };
    for (auto t : texts)
    {
        const auto f = dir.getChildFile ("Tactora.settings");
        ASSERT_TRUE (f.replaceWithText (t));
        // A new store for each text, made after the file is written, so no values carry over from
        // the text before.
        const auto store = tc::app::detail::makeSettingsStore (f);
        EXPECT_EQ (s::batchGap (*store), 8) << t;
        EXPECT_DOUBLE_EQ (s::metronomeLevel (*store), (double) 0.7f);
        EXPECT_TRUE (s::autoUpdateCheck (*store));
    }
    // Neither the file nor its folder exists yet; opening the store must still work and give
    // defaults.
    const auto missing = tc::app::detail::makeSettingsStore (dir.getChildFile ("none/Tactora.settings"));
    EXPECT_EQ (s::markerSpacing (*missing), 0);
    // Saving makes the missing folder.
    missing->setValue ("markers", "bar");
    EXPECT_TRUE (missing->saveIfNeeded());
    EXPECT_TRUE (dir.getChildFile ("none/Tactora.settings").existsAsFile());
}

TEST (SettingsStore, AChangeIsSavedAfterTheDelay)
{
    juce::MessageManager::getInstance(); // the store's timer runs on the message loop
    const auto f = tc::test::temporaryHome().getChildFile ("delayed/Tactora.settings");
    const auto store = tc::app::detail::makeSettingsStore (f);
    // Taken before the change, so the measured wait cannot come out shorter than the real delay.
    const auto start = juce::Time::getMillisecondCounter();
    store->setValue ("musicLevel", "0.5");
    // The message loop has not run since the change, so the timer had no chance to fire. A file
    // here would mean that setValue writes straight away.
    EXPECT_FALSE (f.existsAsFile());

    // Waits for the text rather than for the file, which could exist before its content is
    // complete.
    const bool saved = tc::test::pumpUntil ([&] { return f.loadFileAsString().contains ("0.5"); }, 8000);
    ASSERT_TRUE (saved);
    // 3000 ms, with slack for a busy machine's timer.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 2500u);
}

TEST (ExportFolder, StoredPathsAndTheDefault)
{
    const auto home = tc::test::temporaryHome();
    const auto defaultFolder = home.getChildFile ("Music/Tactora");
    EXPECT_EQ (tc::defaultExportFolder(), defaultFolder);

    struct Case
    {
        std::optional<const char*> stored;
        juce::File expected;
    };
    // A path is used if it is absolute once trimmed and holds no line break. A leading ~ stands
    // for the test's home folder, and everything else gives the default.
    const Case cases[] = {
        { std::nullopt, defaultFolder },
        { "relative/exports", defaultFolder },
        { "/tmp/exports", juce::File ("/tmp/exports") },
        { "  /tmp/exports  ", juce::File ("/tmp/exports") },
        { "~/Exports", home.getChildFile ("Exports") },
        { "/tmp/ex\nports", defaultFolder },
        { "/tmp/ex\rports", defaultFolder },
    };
    auto& store = tc::appSettings();
    for (const auto& c : cases)
    {
        if (c.stored)
            store.setValue ("exportFolder", *c.stored);
        else
            store.removeValue ("exportFolder");
        EXPECT_EQ (tc::exportFolder(), c.expected) << (c.stored ? *c.stored : "(absent)");
    }

    // Reads through a new store each time, so it sees what was saved and not what is in memory.
    // The fallback text tells a missing key from an empty value.
    auto onDisk = [] { return tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue ("exportFolder", "(absent)"); };
    tc::setExportFolder (juce::File ("/tmp/elsewhere"));
    EXPECT_EQ (onDisk(), "/tmp/elsewhere");
    // Choosing the default removes the key instead of storing its path, so no old path is pinned
    // if the default later moves.
    tc::setExportFolder (defaultFolder);
    EXPECT_EQ (onDisk(), "(absent)");
    EXPECT_FALSE (store.containsKey ("exportFolder"));
    // Paths are case-sensitive here: another spelling is another folder and is kept.
    const auto otherCase = home.getChildFile ("music/tactora");
    tc::setExportFolder (otherCase);
    EXPECT_EQ (onDisk(), otherCase.getFullPathName());
    store.removeValue ("exportFolder");
    store.saveIfNeeded();
}

TEST (ExportFolder, DefaultFollowsTheMusicFolderOfUserDirs)
{
    const auto tmpHome = tc::test::temporaryHome();
    // The desktop's own list of user folders sits beside the settings in the config folder. Its
    // $HOME has to resolve to the temporary home, which turns "$HOME/Klang" into the parent of the
    // default export folder.
    const auto dirs = tmpHome.getChildFile ("config/user-dirs.dirs");
    dirs.getParentDirectory().createDirectory();
    ASSERT_TRUE (dirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Klang\"\n"));
    EXPECT_EQ (tc::defaultExportFolder(), tmpHome.getChildFile ("Klang/Tactora"));
    // Left in place, it would go on moving the default for anything that uses this config folder
    // next.
    dirs.deleteFile();
}
} // namespace
