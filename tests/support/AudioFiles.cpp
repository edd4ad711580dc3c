/*
 * Writes audio files through JUCE's writers and builds the synthetic groove they can hold. The
 * groove is laid down in layers on one list of beats: kicks first, then snares on every second
 * beat. After that the mix either gains a bass line or is high-passed to take its low end away.
 */
#include "support/AudioFiles.h"

#include "support/Synthetic.h"

#include <algorithm>
#include <cmath>

namespace tc::synthetic
{

bool writeAudio (const juce::File& file, juce::AudioFormat& format, const std::vector<std::vector<float>>& channels,
                 double sampleRate, int bitsPerSample)
{
    // A FileOutputStream starts at the end of an existing file, so the old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    const auto qualities = format.getQualityOptions();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), sampleRate, (unsigned int) channels.size(), bitsPerSample, {},
        qualities.isEmpty() ? 0 : qualities.size() / 2));
    if (writer == nullptr)
        return false;
    // A writer that was created owns the stream and deletes it. Releasing it earlier would leak it
    // when no writer is made.
    stream.release();

    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(),
                                         channels.empty() ? 0 : (int) channels[0].size());
}

bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate,
               int bitsPerSample)
{
    juce::WavAudioFormat wav;
    return writeAudio (file, wav, channels, sampleRate, bitsPerSample);
}

std::vector<float> groove (double bpm, double seconds, double sampleRate, bool lowEnd)
{
    const double period = 60.0 / bpm;
    // Whole beats only: at 120 bpm a period is 0.5 s, so 8 s hold 16 beats.
    const int count = (int) (seconds / period);
    const auto beats = steadyBeats (bpm, count, 0.25);

    ClickOptions kick;
    kick.sampleRate = sampleRate;
    kick.seconds = seconds;
    kick.clickGain = 0.5;
    kick.lowEnd = lowEnd ? 0.8 : 0.0;
    auto mix = clicks (beats, kick);

    // Snares on 2 and 4 land on the kicks' beats: the stand-in model hears each attack
    // against the mean of all of them, so an off-beat layer would blur the beats.
    std::vector<double> snares;
    for (int i = 1; i < count; i += 2)
        snares.push_back (beats[(size_t) i]);
    ClickOptions snare;
    snare.sampleRate = sampleRate;
    snare.seconds = seconds;
    snare.clickGain = 0.6;
    snare.seed = 2;
    const auto s = clicks (snares, snare);
    // Both layers were asked for the same rate and length, which lets one index serve both.
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] += s[i];

    if (lowEnd)
    {
        const double notes[] = { 55.0, 55.0, 65.41, 49.0 };
        for (int i = 0; i < count; ++i)
        {
            // Each note lasts four beats and the line repeats after sixteen: beats 0 to 7 play 55
            // Hz, 8 to 11 play 65.41 Hz and 12 to 15 play 49 Hz.
            const double hz = notes[(i / 4) % 4];
            const auto start = (size_t) (beats[(size_t) i] * sampleRate);
            const auto length = (size_t) (0.8 * period * sampleRate);
            const auto fade = (size_t) (0.01 * sampleRate);  // no click where the note stops
            for (size_t k = 0; k < length && start + k < mix.size(); ++k)
            {
                const double t = (double) k / sampleRate;
                // At 120 bpm and 48 kHz a note has 19200 samples and the fade 480. The factor
                // stays 1 until the last 480 samples, then falls to 1/480 on the final one.
                const double tail = std::min (1.0, (double) (length - k) / (double) fade);
                mix[start + k] += (float) (0.3 * tail * std::exp (-t / 0.3) * std::sin (2.0 * M_PI * hz * t));
            }
        }
    }
    else
    {
        // Four second-order stages: at 120 Hz and below the mix is some 70 dB down.
        for (int stage = 0; stage < 4; ++stage)
        {
            // A new filter for each pass starts with clear state, so nothing carries over from the
            // end of the previous pass.
            juce::IIRFilter filter;
            filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 400.0));
            filter.processSamples (mix.data(), (int) mix.size());
        }
    }
    return mix;
}

} // namespace tc::synthetic
