/*
 * Reads and writes the user's preferences, kept as text in an XML file under the config folder,
 * and turns that text into checked values. appSettings opens the store on first use and shares it
 * with the whole process; exportFolder, setExportFolder and writeSetting work on that store, while
 * the readers in the settings namespace take whichever PropertySet they are given. A missing entry
 * gives a default rather than an error. The two writers save at once instead of leaving it to the
 * store's delayed save.
 */
#include "app/services/Settings.h"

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

juce::File configHome()
{
    // An unset variable comes back empty, which is not an absolute path, so unset and relative
    // values both end at ~/.config.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
    return homeFolder().getChildFile (".config");
}

juce::File musicFolder()
{
    const auto home = homeFolder();
    // The size limit keeps an unexpectedly large file from being read into memory; such a file
    // counts as absent and ~/Music is used.
    const auto dirs = configHome().getChildFile ("user-dirs.dirs");
    if (dirs.existsAsFile() && dirs.getSize() < 65536)
        if (auto music = app::detail::musicDirFromUserDirs (dirs.loadFileAsString(), home))
            return *music;
    return home.getChildFile ("Music");
}

juce::String text (const juce::PropertySet& store, const char* key, const char* fallback = "")
{
    return store.getValue (key, fallback);
}

// The fallback applies only when the key is absent. A present value that doesn't start with a
// number leaves v at 0 and reads as false: "1" is true, while "0" and "yes" are false.
bool flag (const juce::PropertySet& store, const char* key, bool fallback)
{
    const auto t = store.getValue (key, {}).trim();
    if (! store.containsKey (key))
        return fallback;
    // A boolean is any text with a non-zero leading integer.
    long long v = 0;
    const auto utf8 = t.toStdString();
    std::from_chars (utf8.data(), utf8.data() + utf8.size(), v);
    return v != 0;
}

// The allowed list can leave out the fallback, since a stored fallback value ends there anyway.
// For batchGap, "16" gives 16, while "8", "5" and "abc" all give 8.
int oneOf (const juce::PropertySet& store, const char* key, std::initializer_list<int> allowed, int fallback)
{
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
    // The file is passed in explicitly, so the name and folder options don't decide where it lies.
    // Key names are case-sensitive, and a change not saved explicitly is written after 3000 ms.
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

// Looks for the music folder in the text of user-dirs.dirs. The last usable line wins, and the
// result is empty when there is none or when that line names the home folder.
std::optional<juce::File> musicDirFromUserDirs (const juce::String& fileText, const juce::File& home)
{
    std::optional<juce::File> found;
    for (auto line : juce::StringArray::fromLines (fileText))
    {
        line = line.trim();
        if (! line.startsWith ("XDG_MUSIC_DIR="))
            continue;
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
        if (value.startsWithChar ('"'))
        {
            // Shell-style double quotes: only \" \\ \$ \` are escapes; nothing is expanded
            // but a leading $HOME.
            juce::String unquoted;
            bool closed = false;
            for (auto p = value.getCharPointer() + 1; ! p.isEmpty(); ++p)
            {
                if (*p == '\\' && ! (p + 1).isEmpty())
                {
                    ++p;
                    unquoted += juce::String::charToString (*p);
                }
                else if (*p == '"')
                {
                    closed = true;
                    break;
                }
                else
                    unquoted += juce::String::charToString (*p);
            }
            // A value whose closing quote is missing is skipped whole, which leaves the result of
            // an earlier line standing.
            if (! closed)
                continue;
            value = unquoted;
        }
        // Cutting five characters removes "$HOME", and the slashes after it must go too, or
        // getChildFile would take the rest as an absolute path. "$HOME/Audio" becomes Audio below
        // home; "$HOME" alone becomes home itself. Other relative values are ignored.
        juce::File dir;
        if (value == "$HOME" || value.startsWith ("$HOME/"))
            dir = home.getChildFile (value.substring (5).trimCharactersAtStart ("/"));
        else if (value.startsWithChar ('/'))
            dir = juce::File (value);
        else
            continue;
        // A folder set to the home folder itself means the user has none.
        found = dir == home ? std::optional<juce::File>() : std::optional<juce::File> (dir);
    }
    return found;
}
} // namespace app::detail

juce::PropertiesFile& appSettings()
{
    // Created once, on the first call, so the settings path is fixed from then on even if the
    // environment changes later.
    static const std::unique_ptr<juce::PropertiesFile> store = app::detail::makeSettingsStore (settingsFile());
    return *store;
}

juce::File settingsFile()
{
    return configHome().getChildFile ("Quillmoor").getChildFile ("Tactora.settings");
}

juce::File defaultExportFolder()
{
    return musicFolder().getChildFile ("Tactora");
}

juce::File exportFolder()
{
    const auto stored = appSettings().getValue ("exportFolder", {}).trim();
    // Only text that can be an absolute path on a single line is used. "~/Mixes" is placed below
    // home, but "~ann/Mixes" matches neither branch and ends at the default folder.
    if ((stored.startsWithChar ('~') || stored.startsWithChar ('/')) && ! stored.containsAnyOf ("\r\n"))
    {
        if (stored == "~" || stored.startsWith ("~/"))
            return homeFolder().getChildFile (stored.substring (1).trimCharactersAtStart ("/"));
        if (stored.startsWithChar ('/'))
            return juce::File (stored);
    }
    return defaultExportFolder();
}

void setExportFolder (const juce::File& folder)
{
    // The default is stored as no entry at all, so exportFolder works it out afresh on each read
    // and follows a music folder that is changed later.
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
    store.saveIfNeeded();
}

namespace settings
{
// The whole trimmed text must be a number, read without regard to the locale. "0.5" gives 0.5,
// "1.7" is clamped to 1, and "0,5" or "0.5x" gives the fallback.
double levelFromText (const juce::String& t, double fallback)
{
    const auto s = t.trim().toStdString();
    if (s.empty())
        return fallback;
    double v = 0.0;
    // from_chars accepts "nan" and "inf" as numbers, so the finite check is needed: clamp would
    // let a NaN through.
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || ! std::isfinite (v))
        return fallback;
    return std::clamp (v, 0.0, 1.0);
}

// Strict, unlike flag: after trimming, the whole text must be an integer that fits. "12" is read;
// "12 s", "4.0", "+4" and an empty text give nothing.
std::optional<long long> integerFromText (const juce::String& t)
{
    const auto s = t.trim().toStdString();
    long long v = 0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Only the first two letters count, so "es-MX" and "ES" both give 1. A code not known here falls
// back to English.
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

juce::String systemLanguageCode()
{
    // The usual locale precedence: the first variable that isn't empty decides, and later ones are
    // not consulted. "ja_JP.UTF-8" gives "ja" and "C.UTF-8" gives "en".
    for (auto name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto v = juce::SystemStats::getEnvironmentVariable (name, {}).trim();
        if (v.isEmpty())
            continue;
        if (v == "C" || v.startsWith ("C.") || v == "POSIX")
            return "en";
        return v.substring (0, 2).toLowerCase();
    }
    return "en";
}

int language (const juce::PropertySet& store)
{
    // The system's language is used only while no language is stored.
    return languageFromCode (store.getValue ("language", systemLanguageCode()));
}

juce::String audioOutput (const juce::PropertySet& store) { return text (store, "audioOutput").trim(); }

bool waveformIsRgb (const juce::PropertySet& store)
{
    return text (store, "waveform", "3band").trim().equalsIgnoreCase ("rgb");
}

bool autoUpdateCheck (const juce::PropertySet& store) { return flag (store, "autoUpdateCheck", true); }

int markerSpacing (const juce::PropertySet& store)
{
    // Beat spacing, 0, also covers unknown text. The comparison is exact, so "Bar" gives 0 as
    // well.
    const auto t = text (store, "markers", "beat");
    return t == "bar" ? 1 : t == "8bars" ? 2 : 0;
}

double metronomeLevel (const juce::PropertySet& store)
{
    // A missing key reads as empty text, which levelFromText turns into the default level.
    return levelFromText (text (store, "metronomeLevel"), defaultMetronomeLevel);
}

double musicLevel (const juce::PropertySet& store)
{
    return levelFromText (text (store, "musicLevel"), defaultMusicLevel);
}

// In these readers the unlisted case is the default: whatever isn't exactly "aiff" is 0, and a
// batch tempo other than "one" means own tempos.
int exportFormat (const juce::PropertySet& store) { return text (store, "exportFormat", "wav") == "aiff" ? 1 : 0; }
bool exportIntro (const juce::PropertySet& store) { return flag (store, "exportIntro", false); }
int exportWaltzMeter (const juce::PropertySet& store) { return oneOf (store, "exportWaltzMeter", { 3 }, 4); }
int batchGap (const juce::PropertySet& store) { return oneOf (store, "batchGap", { 0, 4, 16 }, 8); }
int batchWaltzes (const juce::PropertySet& store) { return oneOf (store, "batchWaltzes", { 3 }, 4); }
bool batchTempoOne (const juce::PropertySet& store) { return text (store, "batchTempo", "own") == "one"; }
} // namespace settings

} // namespace tc
