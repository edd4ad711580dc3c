#include "batch/TrackMemory.h"

#include "analysis/audio/AudioFormats.h"

#include <algorithm>

namespace tc::batch
{
namespace
{
// The analysis refuses longer files before it reads their audio.
constexpr double longestSeconds = 30.0 * 60.0;
constexpr double modelRate = 22050.0;
constexpr double melBytesPerSecond = 50.0 * 128.0 * sizeof (float);
constexpr juce::int64 besides = 16LL * 1024 * 1024;

// Before any file of its kind has finished: FLAC at 192 kbit/s, lossy kinds at 64 kbit/s,
// fewer bytes than nearly every music file of the kind takes, so the guess errs high.
constexpr double flacFloor = 24000.0, lossyFloor = 8000.0;

juce::String kindOf (const juce::File& file) { return file.getFileExtension().toLowerCase(); }

bool headerSaysLength (const juce::File& file) { return file.hasFileExtension ("wav;bwf;aif;aiff"); }
} // namespace

juce::int64 analysisBytes (double seconds, double sampleRate) noexcept
{
    if (! (seconds > 0.0) || ! (sampleRate > 0.0))
        return besides;
    if (seconds > longestSeconds)
        return besides;
    const double perSecond = sizeof (float) * (monoRateFor (sampleRate) + modelRate) + melBytesPerSecond;
    return besides + (juce::int64) (seconds * perSecond);
}

juce::int64 MemoryGuess::analysisBytes (const juce::File& file) const
{
    if (headerSaysLength (file))
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
        if (reader == nullptr)
            return batch::analysisBytes (0.0, 0.0);
        return batch::analysisBytes ((double) reader->lengthInSamples / reader->sampleRate, reader->sampleRate);
    }

    const auto kind = kindOf (file);
    const auto seen = bytesPerSecond.find (kind);
    const double rate = seen != bytesPerSecond.end() ? seen->second : (kind == ".flac" ? flacFloor : lossyFloor);
    // Its sample rate is unknown too: 48 kHz, the most the analysis keeps of most files.
    const double seconds = std::min ((double) file.getSize() / rate, longestSeconds);
    return batch::analysisBytes (seconds, 48000.0);
}

void MemoryGuess::learn (const Analysis& finished)
{
    if (headerSaysLength (finished.file) || ! (finished.sampleRate > 0.0))
        return;
    const double seconds = (double) finished.lengthInSamples / finished.sampleRate;
    const auto bytes = finished.file.getSize();
    if (seconds < 1.0 || bytes <= 0)
        return;
    const auto kind = kindOf (finished.file);
    const double rate = (double) bytes / seconds;
    const auto [it, added] = bytesPerSecond.emplace (kind, rate);
    if (! added)
        it->second = std::min (it->second, rate);
}

} // namespace tc::batch
