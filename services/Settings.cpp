/*
 * Keeps the user's preferences as text in one properties file for the whole process and turns that
 * text into typed values. The setters here go through appSettings() and save before they return.
 * The readers in `settings` take a PropertySet instead, so they work on whichever store the caller
 * passes, and they settle odd or absent text on a usable value rather than report an error. Paths
 * come from the platform folders, with the export folder falling back to one inside Music.
 */
#include "services/Settings.h"

#include "platform/SystemLocale.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tc
{
namespace
{
juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The fallback stands in for an absent key only; a stored empty text comes back empty, and nothing
// is trimmed here.
juce::String text (const juce::PropertySet& store, const char* key, const char* fallback = "")
{
    return store.getValue (key, fallback);
}

bool flag (const juce::PropertySet& store, const char* key, bool fallback)
{
    const auto t = store.getValue (key, {}).trim();
    if (! store.containsKey (key))
        return fallback;
    // A boolean is any text with a non-zero leading integer.
    long long v = 0;
    // Without leading digits, or when the number overflows, v stays 0: "1" and "2x" read as true,
    // "true" and a stored blank as false.
    const auto utf8 = t.toStdString();
    std::from_chars (utf8.data(), utf8.data() + utf8.size(), v);
    return v != 0;
}

int oneOf (const juce::PropertySet& store, const char* key, std::initializer_list<int> allowed, int fallback)
{
    // Absent, malformed and unlisted values all end at the fallback, which needn't be listed: with
    // { 0, 4, 16 } and 8, "16" gives 16 and "5" gives 8.
    if (const auto v = settings::integerFromText (store.getValue (key, {})))
        for (auto a : allowed)
            if (*v == a)
                return a;
    return fallback;
}
} // namespace

namespace app::detail
{
std::unique_ptr<juce::PropertiesFile> makeSettingsStore (const juce::File& file)
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Tactora";
    o.filenameSuffix = ".settings";
    o.folderName = "Quillmoor";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return std::make_unique<juce::PropertiesFile> (file, o);
}
} // namespace app::detail

juce::PropertiesFile& appSettings()
{
    // The store may still save as the process exits; XML element names come from JUCE's
    // string pool, so the pool is made first and outlives it.
    [[maybe_unused]] static auto& pool = juce::StringPool::getGlobalPool();
    // The path is worked out on the first call only; a config folder that changes later doesn't
    // move the open store.
    static const std::unique_ptr<juce::PropertiesFile> store = app::detail::makeSettingsStore (settingsFile());
    return *store;
}

juce::File settingsFile()
{
    return platform::userConfigFolder().getChildFile ("Quillmoor").getChildFile ("Tactora.settings");
}

juce::File defaultExportFolder()
{
    return platform::userMusicFolder().getChildFile ("Tactora");
}

juce::File exportFolder()
{
    const auto stored = appSettings().getValue ("exportFolder", {}).trim();
    if ((stored.startsWithChar ('~') || stored.startsWithChar ('/')) && ! stored.containsAnyOf ("\r\n"))
    {
        // The slashes after "~" must go, since getChildFile takes a text starting with "/" as an
        // absolute path and would drop the home folder. "~/Sets" becomes "Sets" under home;
        // "~name/Sets" matches neither branch and gives the default.
        if (stored == "~" || stored.startsWith ("~/"))
            return homeFolder().getChildFile (stored.substring (1).trimCharactersAtStart ("/"));
        if (stored.startsWithChar ('/'))
            return juce::File (stored);
    }
    return defaultExportFolder();
}

// The default is kept as an absent key, so exportFolder() goes on following the Music folder if
// that moves. An empty File resets to the default too.
void setExportFolder (const juce::File& folder)
{
    auto& store = appSettings();
    const auto path = folder.getFullPathName();
    // Paths are case-sensitive here, so only the very same path is the default.
    if (path.isEmpty() || path == defaultExportFolder().getFullPathName())
        store.removeValue ("exportFolder");
    else
        store.setValue ("exportFolder", path);
    store.saveIfNeeded();
}

void writeSetting (const juce::String& key, const juce::var& value)
{
    auto& store = appSettings();
    store.setValue (key, value);
    // Writes now rather than after the store's 3000 ms delay.
    store.saveIfNeeded();
}

namespace settings
{
double levelFromText (const juce::String& t, double fallback)
{
    const auto s = t.trim().toStdString();
    if (s.empty())
        return fallback;
    double v = 0.0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), v);
    // The whole text must be a number, so "0.8x" and "0,8" give the fallback. from_chars also
    // accepts "nan", which clamp would let through. Finite values outside the range are clamped:
    // "1.5" gives 1.
    if (ec != std::errc() || end != s.data() + s.size() || ! std::isfinite (v))
        return fallback;
    return std::clamp (v, 0.0, 1.0);
}

std::optional<long long> integerFromText (const juce::String& t)
{
    const auto s = t.trim().toStdString();
    long long v = 0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), v);
    // " 16 " gives 16; "4 bars", "+4", a blank and a number too big for long long give nothing.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

int languageFromCode (const juce::String& code)
{
    const auto c = code.trim().toLowerCase();
    if (c.startsWith ("es"))
        return 1;
    if (c.startsWith ("zh"))
        return 2;
    if (c.startsWith ("ja"))
        return 3;
    return 0;
}

int language (const juce::PropertySet& store)
{
    // The system's language counts only while no language is stored; a stored code that isn't
    // recognised gives 0.
    return languageFromCode (store.getValue ("language", platform::systemLanguageCode()));
}

juce::String audioOutput (const juce::PropertySet& store) { return text (store, "audioOutput").trim(); }

bool waveformIsRgb (const juce::PropertySet& store)
{
    return text (store, "waveform", "3band").trim().equalsIgnoreCase ("rgb");
}

bool autoUpdateCheck (const juce::PropertySet& store) { return flag (store, "autoUpdateCheck", true); }

int markerSpacing (const juce::PropertySet& store)
{
    const auto t = text (store, "markers", "beat");
    // Compared exactly, without trimming or ignoring case, so "Bar" gives 0 just as "beat" does.
    return t == "bar" ? 1 : t == "8bars" ? 2 : 0;
}

double metronomeLevel (const juce::PropertySet& store)
{
    // An absent level arrives as empty text, which levelFromText turns into the default.
    return levelFromText (text (store, "metronomeLevel"), defaultMetronomeLevel);
}

double musicLevel (const juce::PropertySet& store)
{
    return levelFromText (text (store, "musicLevel"), defaultMusicLevel);
}

int exportFormat (const juce::PropertySet& store) { return text (store, "exportFormat", "wav") == "aiff" ? 1 : 0; }
bool exportIntro (const juce::PropertySet& store) { return flag (store, "exportIntro", false); }
int exportWaltzMeter (const juce::PropertySet& store) { return oneOf (store, "exportWaltzMeter", { 3 }, 4); }
int batchGap (const juce::PropertySet& store) { return oneOf (store, "batchGap", { 0, 4, 16 }, 8); }
int batchWaltzes (const juce::PropertySet& store) { return oneOf (store, "batchWaltzes", { 3 }, 4); }
bool batchTempoOne (const juce::PropertySet& store) { return text (store, "batchTempo", "own") == "one"; }
} // namespace settings

} // namespace tc
