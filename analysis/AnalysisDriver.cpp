/*
 * Takes a file through refusal checks, streamed reading, the beat model and the tracker, filling
 * one Analysis on the way. readMono sends each block through mixInto, then LoudnessMeter, then a
 * resampler if the rate must come down, so loudness is measured at the file's rate while the model
 * and tracker get the mix at monoRateFor's. A stage that fails sets a.error and ends the run. The
 * progress callback doubles as the stop request, asked between blocks, from the model's callbacks
 * and through shouldStop in the tracker.
 */
#include "analysis/AnalysisDriver.h"

#include "analysis/AnalysisDriverDetail.h"
#include "analysis/audio/AudioFormats.h"
#include "analysis/audio/Resampler.h"
#include "analysis/audio/DecodedLength.h"
#include "analysis/model/BeatModel.h"
#include "analysis/TrackerChoice.h"
#include "platform/RegularFile.h"
#include "text/LocaleFreeNumbers.h"
#include "text/Translations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tc
{
namespace detail
{
namespace
{
float clipSample (float x)
{
    if (! std::isfinite (x))
        return 0.0f;
    return std::clamp (x, -8.0f, 8.0f);
}
} // namespace

juce::String limitsError (double sampleRate, int64_t lengthInSamples)
{
    // A rate under 8000 Hz gets the same text as a short file. At 44.1 kHz the accepted lengths
    // run from 176400 to 79380000 samples, both included.
    if (sampleRate < 8000.0 || lengthInSamples < (int64_t) (4.0 * sampleRate))
        return tr ("This file is too short to find a beat in (under 4 seconds).");
    if (lengthInSamples > (int64_t) (sampleRate * 60.0 * 30.0))
        return tr ("This file is longer than 30 minutes: give Tactora one track at a time.");
    return {};
}

void mixInto (float* mono, const float* const* channels, int channelCount, int count)
{
    // The samples are added to what mono already holds, so the caller zeroes it first;
    // channelCount must be at least 1. Stereo values 0.5 and 0.25 add 0.375.
    const float share = 1.0f / (float) channelCount;
    for (int c = 0; c < channelCount; ++c)
        for (int i = 0; i < count; ++i)
            mono[i] += clipSample (channels[c][i]) * share;
}

// A rate below 2.5 Hz gives a window of 0, which add takes as nothing to measure.
LoudnessMeter::LoudnessMeter (double sampleRate) : window ((int) (sampleRate * 0.4)) {}

void LoudnessMeter::add (const float* samples, size_t count)
{
    if (window < 1)
        return;
    // sum and filled outlast the call, so block borders don't shift the windows: at 48 kHz a first
    // block of 65536 samples closes three windows of 19200 and carries 7936 samples over.
    for (size_t i = 0; i < count; ++i)
    {
        sum += (double) samples[i] * (double) samples[i];
        if (++filled == window)
        {
            // Silence gives -120 dB here, lower than the -100 that stands for no window at all.
            energies.push_back (10.0 * std::log10 (sum / (double) window + 1e-12));
            sum = 0.0;
            filled = 0;
        }
    }
}

float LoudnessMeter::loudness() const
{
    if (energies.empty())
        return -100.0f;
    // Sorting a copy lets this stay const, and add can go on afterwards.
    auto sorted = energies;
    std::sort (sorted.begin(), sorted.end());
    const size_t m = sorted.size();
    // Five windows give p = 3.2: a fifth of the way from sorted[3] to sorted[4].
    const double p = (double) (m - 1) * 0.8;
    const auto i = (size_t) p;
    const double a = sorted[i], b = i + 1 < m ? sorted[i + 1] : a;
    return (float) (a + (b - a) * (p - (double) i));
}

float loudnessOf (const std::vector<float>& mono, double sampleRate)
{
    LoudnessMeter meter (sampleRate);
    meter.add (mono.data(), mono.size());
    return meter.loudness();
}

juce::String modelRunError (bool cancellable, const std::string& failure)
{
    if (! failure.empty())
        return tr ("The beat model failed: %1", juce::String::fromUTF8 (failure.c_str()));
    return cancellable ? tr ("Cancelled") : tr ("The beat model gave nothing back.");
}

std::string trackerName (const juce::File& file, const char* blind)
{
    // Null is tested first, as building a std::string from it is undefined.
    if (blind != nullptr && std::string (blind) == "1")
        return {};
    return file.getFileNameWithoutExtension().toStdString();
}

} // namespace detail

namespace
{
// Also the size of the mixed buffer and the spacing of the stop checks while reading: about 1.5 s
// of audio at 44.1 kHz.
constexpr int blockSize = 65536;

bool needsWavCopy (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    return ext != ".wav" && ext != ".aif" && ext != ".aiff" && ext != ".flac";
}

juce::String outOfMemory()
{
    return tr ("This file is too large for the memory of this computer.");
}

} // namespace

double monoRateFor (double fileRate)
{
    constexpr double highest = 48000.0, lowestDivided = 44100.0;
    if (! (fileRate > highest) || std::floor (fileRate) != fileRate)
        return fileRate;
    // 176400 / 48000 is 3.675, rounded up to 4, which gives 44100. 50000 would come to 25000,
    // under 44100, so 48000 is tried instead.
    const double divided = fileRate / std::ceil (fileRate / highest);
    const double rate = divided >= lowestDivided && std::floor (divided) == divided ? divided : highest;
    // Brought down while it is read, or not at all.
    return BlockResampler::streams (fileRate, rate) ? rate : fileRate;
}

bool detail::readMono (juce::AudioFormatReader& reader, Analysis& a, const AnalysisProgress& progress)
{
    const int channels = std::max (a.numChannels, 1);
    const double rate = monoRateFor (a.sampleRate);
    try
    {
        // Above 48 kHz each block is mixed at the file's rate, measured, and brought down
        // at once: the full-rate mix never exists whole.
        std::unique_ptr<BlockResampler> down;
        std::vector<float> mixed;
        if (rate != a.sampleRate)
        {
            down = std::make_unique<BlockResampler> (a.sampleRate, rate, a.lengthInSamples);
            a.mono.clear();
            a.mono.reserve (down->outputs());
            mixed.resize (blockSize);
        }
        else
            a.mono.assign ((size_t) a.lengthInSamples, 0.0f);

        LoudnessMeter meter (a.sampleRate);
        juce::AudioBuffer<float> block (channels, blockSize);

        for (int64_t start = 0; start < a.lengthInSamples; start += blockSize)
        {
            const int n = (int) std::min<int64_t> (blockSize, a.lengthInSamples - start);
            block.clear();
            if (! reader.read (&block, 0, n, start, true, true))
            {
                a.error = tr ("Tactora can't read this file.");
                return false;
            }
            // Without a resampler the block is mixed straight into its own stretch of a.mono,
            // zeroed by assign. Otherwise mixed is reused, and unless it is zeroed the previous
            // block would be added in again.
            float* mix = down != nullptr ? mixed.data() : a.mono.data() + start;
            if (down != nullptr)
                std::fill (mixed.begin(), mixed.end(), 0.0f);
            detail::mixInto (mix, block.getArrayOfReadPointers(), channels, n);
            meter.add (mix, (size_t) n);
            if (down != nullptr)
                down->push (mix, n, a.mono);
            if (progress && ! progress (0.1 * (double) start / (double) a.lengthInSamples, "Reading"))
            {
                a.error = tr ("Cancelled");
                return false;
            }
        }
        // Reached only after the last block, so a stop or a failed read leaves the default
        // loudness.
        a.loudness = meter.loudness();
    }
    catch (const std::bad_alloc&)
    {
        a.mono = {};
        a.error = outOfMemory();
        return false;
    }
    return true;
}

Analysis analyse (const juce::File& file, const AnalysisProgress& progress)
{
    return analyse (file, progress, nullptr);
}

Analysis analyse (const juce::File& file, const AnalysisProgress& progress,
                  std::unique_ptr<juce::AudioFormatReader>* keptReader)
{
    // Cleared first, so that an early return leaves the caller null and not a reader from an
    // earlier call.
    if (keptReader != nullptr)
        keptReader->reset();
    Analysis a;
    a.file = file;

    // JUCE's string code can't step through malformed UTF-8 safely, and a name it can't
    // carry would not find the file again in a set or an export.
    const auto* path = file.getFullPathName().toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (path, (int) std::strlen (path)))
    {
        a.error = tr ("Tactora can't handle this file's name: it isn't UTF-8 text. Rename the file, then drop it in "
                      "again.");
        return a;
    }
    // A missing path passes this test and the next, and is refused when no reader can be made for
    // it.
    if (file.exists() && ! platform::isRegularFile (file))
    {
        a.error = tr ("Tactora can't read this file.");
        return a;
    }

    if (file.existsAsFile() && file.getSize() == 0)
    {
        a.error = tr ("This file is empty on this computer (0 bytes). If it's in Dropbox it's probably online-only: "
                      "right-click it in Finder > Make available offline, then drop it in again.");
        return a;
    }

    bool endedEarly = false;
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
        if (reader == nullptr)
        {
            a.error = tr ("Tactora can't read this file.");
            return a;
        }
        // Read now, because the reader is closed or handed on before the grid's notes exist.
        endedEarly = reader->metadataValues[detail::endedEarlyKey] == "1";

        a.sampleRate = reader->sampleRate;
        a.lengthInSamples = reader->lengthInSamples;
        a.numChannels = (int) reader->numChannels;
        a.needsWav = needsWavCopy (file);

        // Must come before readMono, which allocates by this length and divides by it.
        if (a.error = detail::limitsError (a.sampleRate, a.lengthInSamples); a.error.isNotEmpty())
            return a;
        if (! detail::readMono (*reader, a, progress))
            return a;
        if (keptReader != nullptr)
            *keptReader = std::move (reader);
    }

    const auto& model = sharedModel();
    if (! model.loaded())
    {
        a.error = tr ("Tactora's beat model didn't load: %1", juce::String::fromUTF8 (model.error().c_str()));
        return a;
    }

    std::string failure;
    const double rate = monoRateFor (a.sampleRate);
    // The two callbacks answer in opposite senses: the first returns true to go on, the second
    // true to stop.
    a.frames = model.run (
        a.mono, rate,
        [&] (double f) { return ! progress || progress (0.1 + 0.75 * f, "Listening for the beat"); }, &failure,
        [&] { return progress && ! progress (0.1, "Listening for the beat"); });
    if (a.frames.beat.empty())
    {
        a.error = detail::modelRunError (progress != nullptr, failure);
        return a;
    }

    if (progress && ! progress (0.88, "Finding the 1"))
    {
        a.error = tr ("Cancelled");
        return a;
    }

    // The tracker takes seconds on a long track: it asks for a stop between its steps.
    bool stopped = false;
    // Latches: after one refusal progress isn't asked again, and stopped still tells the code
    // below to discard the grid.
    const auto shouldStop = [&] {
        stopped = stopped || (progress && ! progress (0.88, "Finding the 1"));
        return stopped;
    };
    try
    {
        a.grid = findGrid (a.mono, rate, a.frames, detail::trackerName (file, std::getenv ("TACTORA_BLIND")),
                           shouldStop);
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc derives from std::exception, so its handler has to come first to give the
        // memory text.
        a.error = outOfMemory();
        return a;
    }
    catch (const std::exception& e)
    {
        a.error = tr ("The beat tracker failed: %1", juce::String::fromUTF8 (e.what()));
        return a;
    }

    if (stopped)
    {
        a.grid = Grid();
        a.error = tr ("Cancelled");
        return a;
    }

    // Added after the tracker's own notes so that it stays last; 5292000 samples at 44100 Hz read
    // as 120.00 s.
    if (endedEarly)
        a.grid.notes.push_back (printfText ("the file ends early: only its first %.2f s decode",
                                                (double) a.lengthInSamples / a.sampleRate));

    if (a.grid.beats.size() < 2 || ! (a.grid.tempo > 0.0))
        a.error = tr ("Tactora didn't find a beat in this file.");

    // Reported even when no beat was found; the answer is ignored, as nothing is left to stop.
    if (progress)
        progress (1.0, "Done");
    return a;
}

} // namespace tc
