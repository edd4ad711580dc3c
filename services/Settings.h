#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace tc
{

/** The one settings store, created on first use from settingsFile() and kept until the
    process ends (its destructor writes what is still pending). A change is written
    3000 ms later; writers that must not wait call saveIfNeeded. Values are text; every
    reader names its own default. Message thread for writes; reads are locked by the store. */
juce::PropertiesFile& appSettings();

/** Quillmoor/Tactora.settings in the user's config folder (platform::userConfigFolder),
    looked up on every call. */
juce::File settingsFile();

/** The user's Music folder (platform::userMusicFolder) with the child "Tactora". Neither
    checked nor created. */
juce::File defaultExportFolder();

/** The stored export folder when it is an absolute path ('~' is the home folder) without
    line breaks, else the default. Existence is the caller's business. */
juce::File exportFolder();

/** Stores the folder and saves at once; the default folder (or an empty path) removes the key. */
void setExportFolder (const juce::File& folder);

/** Writes one value and saves at once: what every writer except the level sliders does. */
void writeSetting (const juce::String& key, const juce::var& value);

namespace settings
{
// Readers of the keys whose meaning lives in more than one window. Each maps an unknown
// value to its default as the table of keys says.

constexpr double defaultMetronomeLevel = (double) 0.7f;
constexpr double defaultMusicLevel = 1.0;

/** The level rule: the trimmed text parsed completely as a finite number, clamped to
    [0, 1]; anything else gives `fallback`. Never goes through the C locale. */
double levelFromText (const juce::String& text, double fallback);

/** A whole decimal number taking the complete trimmed text, without the C locale. */
std::optional<long long> integerFromText (const juce::String& text);

/** The language code's number: trimmed, lower-cased prefix "es" 1, "zh" 2, "ja" 3, else 0. */
int languageFromCode (const juce::String& code);

/** "language" by languageFromCode, the system's language code when it is absent. */
int language (const juce::PropertySet& store = appSettings());
juce::String audioOutput (const juce::PropertySet& store = appSettings());
bool waveformIsRgb (const juce::PropertySet& store = appSettings());
bool autoUpdateCheck (const juce::PropertySet& store = appSettings());
/** 0 every beat, 1 every bar, 2 every 8 bars (not trimmed). */
int markerSpacing (const juce::PropertySet& store = appSettings());
double metronomeLevel (const juce::PropertySet& store = appSettings());
double musicLevel (const juce::PropertySet& store = appSettings());
/** 0 WAV, 1 AIFF. */
int exportFormat (const juce::PropertySet& store = appSettings());
bool exportIntro (const juce::PropertySet& store = appSettings());
/** 3 or 4. */
int exportWaltzMeter (const juce::PropertySet& store = appSettings());
/** Bars between batch tracks: 0, 4, 8 or 16. */
int batchGap (const juce::PropertySet& store = appSettings());
/** 3 or 4. */
int batchWaltzes (const juce::PropertySet& store = appSettings());
/** True for ALL AT one tempo, false for each track's own. */
bool batchTempoOne (const juce::PropertySet& store = appSettings());
} // namespace settings

namespace app::detail
{
/** A store on an explicit file with the application's options; appSettings() is one of these. */
std::unique_ptr<juce::PropertiesFile> makeSettingsStore (const juce::File& file);
} // namespace app::detail

} // namespace tc
