/*
 * Turns one audio file into a mono mix, a loudness, the model's frames and a beat grid, gathered
 * in a single Analysis. Reading runs block by block; the loudness, the model and the grid search
 * then work on the finished mix, at the file's own rate. The first failed check or refused
 * progress call writes a.error and returns, so later fields keep their defaults. Callers test
 * error before they use the grid, which can hold something even when error is set.
 */
#include "analysis/Analyse.h"

#include "analysis/AudioFormats.h"
#include "analysis/BeatModel.h"
#include "analysis/TrackerChoice.h"
#include "app/Translations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace tc
{
namespace
{
constexpr int blockSize = 65536;

float clipSample (float x)
{
    // Tested first because std::clamp lets a NaN through, and one NaN would spoil its window's sum
    // and the sort in loudnessOf. An infinity becomes 0 as well, not 8.
    if (! std::isfinite (x))
        return 0.0f;
    return std::clamp (x, -8.0f, 8.0f);
}

bool needsWavCopy (const juce::File& file)
{
    // Goes by the name alone: Loop.AIF needs no copy, a name without an extension does.
    const auto ext = file.getFileExtension().toLowerCase();
    return ext != ".wav" && ext != ".aif" && ext != ".aiff" && ext != ".flac";
}

std::string trackerName (const juce::File& file)
{
    const char* blind = std::getenv ("TACTORA_BLIND");
    if (blind != nullptr && std::string (blind) == "1")
        return {};
    return file.getFileNameWithoutExtension().toStdString();
}
} // namespace

float detail::loudnessOf (const std::vector<float>& mono, double sampleRate)
{
    const int w = (int) (sampleRate * 0.4);
    if (w < 1 || mono.size() < (size_t) w)
        return -100.0f;

    // Whole windows only: at 48 kHz w is 19200, so 50000 samples give m = 2 and the last 11600 are
    // left out.
    const size_t m = mono.size() / (size_t) w;
    std::vector<double> energies (m);
    for (size_t k = 0; k < m; ++k)
    {
        double sum = 0.0;
        for (size_t i = k * (size_t) w; i < (k + 1) * (size_t) w; ++i)
            sum += (double) mono[i] * (double) mono[i];
        // The 1e-12 keeps log10 off zero: a silent window reads -120 dB.
        energies[k] = 10.0 * std::log10 (sum / w + 1e-12);
    }
    std::sort (energies.begin(), energies.end());
    // With m = 4, p is 2.4, so the result lies 0.4 of the way from energies[2] to energies[3].
    // With m = 1 there is no upper neighbour and b falls back to a.
    const double p = (double) (m - 1) * 0.8;
    const auto i = (size_t) p;
    const double a = energies[i], b = i + 1 < m ? energies[i + 1] : a;
    return (float) (a + (b - a) * (p - (double) i));
}

Analysis analyse (const juce::File& file, const AnalysisProgress& progress)
{
    Analysis a;
    a.file = file;

    if (file.existsAsFile() && file.getSize() == 0)
    {
        a.error = tr ("This file is empty on this computer (0 bytes). If it's in Dropbox it's probably online-only: "
                      "right-click it in Finder > Make available offline, then drop it in again.");
        return a;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
    {
        a.error = tr ("Tactora can't read this file.");
        return a;
    }

    a.sampleRate = reader->sampleRate;
    a.lengthInSamples = reader->lengthInSamples;
    a.numChannels = (int) reader->numChannels;
    a.needsWav = needsWavCopy (file);

    // Has to precede the allocation sized by this length, and keeps the length above zero for the
    // progress division.
    if (a.sampleRate < 8000.0 || a.lengthInSamples < (int64_t) (4.0 * a.sampleRate))
    {
        a.error = tr ("This file is too short to find a beat in (under 4 seconds).");
        return a;
    }
    if (a.lengthInSamples > (int64_t) (a.sampleRate * 60.0 * 30.0))
    {
        a.error = tr ("This file is longer than 30 minutes: give Tactora one track at a time.");
        return a;
    }

    const int channels = std::max (a.numChannels, 1);
    try
    {
        a.mono.assign ((size_t) a.lengthInSamples, 0.0f);
        juce::AudioBuffer<float> block (channels, blockSize);
        const float share = 1.0f / (float) channels;

        for (int64_t start = 0; start < a.lengthInSamples; start += blockSize)
        {
            const int n = (int) std::min<int64_t> (blockSize, a.lengthInSamples - start);
            block.clear();
            reader->read (&block, 0, n, start, true, true);
            for (int c = 0; c < channels; ++c)
            {
                const float* src = block.getReadPointer (c);
                float* dst = a.mono.data() + start;
                for (int i = 0; i < n; ++i)
                    dst[i] += clipSample (src[i]) * share;
            }
            if (progress && ! progress (0.1 * (double) start / (double) a.lengthInSamples, "Reading"))
            {
                a.error = tr ("Cancelled");
                return a;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        a.mono = {};
        a.error = tr ("This file is too large for the memory of this computer.");
        return a;
    }
    reader.reset();

    a.loudness = detail::loudnessOf (a.mono, a.sampleRate);

    auto& model = sharedModel();
    if (! model.loaded())
    {
        a.error = tr ("Tactora's beat model didn't load: %1", juce::String::fromUTF8 (model.error().c_str()));
        return a;
    }

    std::string failure;
    // Maps the model's 0 to 1 onto 0.1 to 0.85, so half done shows as 0.475. Without a callback it
    // answers true, to go on.
    a.frames = model.run (a.mono, a.sampleRate,
                          [&] (double f) { return ! progress || progress (0.1 + 0.75 * f, "Listening for the beat"); },
                          &failure);
    // A failure text decides first; without one, an empty result counts as a stop if there was a
    // callback to ask for it.
    if (a.frames.beat.empty())
    {
        if (! failure.empty())
            a.error = tr ("The beat model failed: %1", juce::String::fromUTF8 (failure.c_str()));
        else
            a.error = progress ? tr ("Cancelled") : tr ("The beat model gave nothing back.");
        return a;
    }

    if (progress && ! progress (0.88, "Finding the 1"))
    {
        a.error = tr ("Cancelled");
        return a;
    }

    a.grid = findGrid (a.mono, a.sampleRate, a.frames, trackerName (file));

    // Negated so that a NaN tempo also counts as no beat.
    if (a.grid.beats.size() < 2 || ! (a.grid.tempo > 0.0))
        a.error = tr ("Tactora didn't find a beat in this file.");

    if (progress)
        progress (1.0, "Done");
    return a;
}

} // namespace tc
