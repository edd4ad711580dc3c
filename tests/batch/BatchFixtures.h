#pragma once

#include "analysis/Analysis.h"
#include "text/Translations.h"
#include "ui/common/StatusLine.h"
#include "support/AudioFiles.h"
#include "support/Synthetic.h"

#include <cmath>
#include <ostream>
#include <vector>

namespace tc
{
// Readable failures for statuses.
inline void PrintTo (const StatusLine& s, std::ostream* os)
{
    *os << "{\"" << s.text.toStdString() << "\", " << s.colour.toDisplayString (true).toStdString() << "}";
}
} // namespace tc

namespace tc::test
{

/** Sets the interface language while it lives. */
struct LanguageScope
{
    explicit LanguageScope (int language) { setCurrentLanguage (language); }
    ~LanguageScope() { setCurrentLanguage (before); }
    LanguageScope (const LanguageScope&) = delete;
    LanguageScope& operator= (const LanguageScope&) = delete;

    int before = currentLanguage();
};

/** Music the beat model hears in its meter: a low thump on every 1, a lighter high hit on
    the other beats, from 0.25 s on. */
inline std::vector<float> barGroove (double bpm, int beatsPerBar, double seconds, double rate)
{
    std::vector<float> out ((size_t) (seconds * rate), 0.0f);
    synthetic::Random random (7);
    const double period = 60.0 / bpm;
    int beat = 0;
    for (double t = 0.25; t < seconds - 0.1; t += period, ++beat)
    {
        const bool one = beat % beatsPerBar == 0;
        const auto start = (size_t) (t * rate);
        for (size_t k = 0; k < (size_t) (0.15 * rate) && start + k < out.size(); ++k)
        {
            const double x = (double) k / rate;
            const double tone = (one ? 0.8 : 0.25) * std::exp (-x / 0.05)
                                * std::sin (2.0 * juce::MathConstants<double>::pi * (one ? 55.0 : 220.0) * x);
            const double hit = (one ? 0.4 : 0.3) * std::exp (-x / 0.01) * random.uniform (-1.0, 1.0);
            out[start + k] += (float) (0.6 * (tone + hit));
        }
    }
    return out;
}

/** Free speech: syllables of 0.12 to 0.3 s at pitches from 120 to 260 Hz with two
    overtones, gaps of 0.05 to 0.35 s and a pause after every 4 to 9 of them, over a faint
    hiss. No low end, no steady beat. */
inline std::vector<float> spokenWords (double seconds, uint64_t seed, double rate)
{
    synthetic::Random random (seed);
    std::vector<float> out ((size_t) (seconds * rate));
    for (auto& x : out)
        x = (float) (0.002 * random.gaussian());
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    double t = 0.5;
    int left = 4 + (int) (random.uniform() * 6.0);
    while (t < seconds - 0.5)
    {
        const double length = random.uniform (0.12, 0.3), pitch = random.uniform (120.0, 260.0);
        const double gain = random.uniform (0.2, 0.5);
        const auto start = (size_t) (t * rate);
        for (size_t k = 0; k < (size_t) (length * rate) && start + k < out.size(); ++k)
        {
            const double x = (double) k / rate;
            const double envelope = std::min (1.0, x / 0.01) * std::exp (-x / (length / 2.0));
            double v = 0.0;
            for (int h = 1; h <= 3; ++h)
                v += std::sin (twoPi * pitch * h * x) / h;
            out[start + k] += (float) (0.3 * gain * envelope * v);
        }
        t += length + random.uniform (0.05, 0.35);
        if (--left == 0)
        {
            t += random.uniform (0.4, 0.9);
            left = 4 + (int) (random.uniform() * 6.0);
        }
    }
    return out;
}

/** An analysis made by hand for audio that exists: beats every 60 / bpm seconds from
    `first` to the file's end, the 1 at index `one`, a sure full track. */
inline Analysis handMade (const juce::File& file, double bpm, double seconds, double rate, int beatsPerBar = 4,
                          double first = 0.25, int one = 0)
{
    Analysis a;
    a.file = file;
    a.sampleRate = rate;
    a.lengthInSamples = (int64_t) (seconds * rate);
    a.numChannels = 1;
    a.needsWav = ! file.hasFileExtension ("wav;aif;aiff;flac");
    for (double t = first; t < seconds; t += 60.0 / bpm)
        a.grid.beats.push_back (t);
    a.grid.tempo = bpm;
    a.grid.beatsPerBar = beatsPerBar;
    a.grid.one = one;
    return a;
}

/** A mono WAV the beat model analyses at its own tempo: a kick on every beat. barGroove's one
    thump a bar and three like ticks is read at half tempo at some tempi, differently by each
    model, so tests that analyse for real use this instead. */
inline bool kickGroove (const juce::File& file, double bpm, double seconds = 8.0)
{
    return synthetic::writeWav (file, { synthetic::groove (bpm, seconds, 22050.0, true) }, 22050.0);
}

/** A mono WAV of barGroove and its hand-made analysis. */
inline Analysis grooveTrack (const juce::File& file, double bpm, double seconds = 8.0, int beatsPerBar = 4,
                             double rate = 22050.0)
{
    synthetic::writeWav (file, { barGroove (bpm, beatsPerBar, seconds, rate) }, rate);
    return handMade (file, bpm, seconds, rate, beatsPerBar);
}

/** The XML of a Live Set file (gunzipped), or null. */
inline std::unique_ptr<juce::XmlElement> setXml (const juce::File& set)
{
    juce::MemoryBlock block;
    set.loadFileAsData (block);
    juce::GZIPDecompressorInputStream in (new juce::MemoryInputStream (block, false), true,
                                          juce::GZIPDecompressorInputStream::gzipFormat);
    return juce::parseXML (in.readEntireStreamAsString());
}

/** The non-empty lines of a report (read through its byte-order mark). */
inline juce::StringArray reportLines (const juce::File& report)
{
    juce::StringArray lines;
    lines.addTokens (report.loadFileAsString(), "\r\n", "");
    lines.removeEmptyStrings();
    return lines;
}

} // namespace tc::test
