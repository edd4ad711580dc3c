/*
 * Writes and reads audio through the program's own format registry, makes click tracks, finds
 * clicks again, and limits file sizes so that writes can fail part-way. A test can place clicks
 * with clickTrack, pass them through code or a file, and compare the times from clickOnsets with
 * those it chose.
 */
#include "support/AudioFixtures.h"

#include "analysis/audio/AudioFormats.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>

namespace tc::test
{

bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return false;
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        return false;
    const int quality = format->getQualityOptions().isEmpty() ? 0 : format->getQualityOptions().size() - 1;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, quality));
    if (writer == nullptr)
        return false;
    // The writer owns the stream from here on; before the check above it was still ours to delete.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readAudio (const juce::File& file, double* rate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
        return {};
    if (rate != nullptr)
        *rate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::AudioBuffer<float> clickTrack (const std::vector<double>& times, double rate, double seconds, int channels)
{
    juce::AudioBuffer<float> audio (channels, (int) std::ceil (seconds * rate));
    audio.clear();
    // At 48 kHz a burst has 192 samples and decays with a time constant of 48, so it ends near
    // e^-4, about 2 % of its envelope.
    const int length = (int) (0.004 * rate);
    for (const double t : times)
    {
        const auto start = (int) std::llround (t * rate);
        for (int i = 0; i < length && start + i < audio.getNumSamples(); ++i)
        {
            // A time before zero gives a negative start, and only the part of the burst inside the
            // buffer is kept.
            if (start + i < 0)
                continue;
            const auto v = (float) (0.8 * std::sin (2 * juce::MathConstants<double>::pi * 3000.0 * i / rate)
                                    * std::exp (-(double) i / (0.001 * rate)));
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, start + i, v);
        }
    }
    return audio;
}

FileSizeLimit::FileSizeLimit (unsigned long long bytes)
{
    // With the signal ignored, a write past the limit returns an error instead of ending the
    // process.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit (RLIMIT_FSIZE, &limit);
    previous = limit.rlim_cur;
    // Only the soft limit changes. The hard limit stays, so the destructor may raise the soft one
    // back without privileges.
    limit.rlim_cur = (rlim_t) bytes;
    setrlimit (RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = (rlim_t) previous;
    setrlimit (RLIMIT_FSIZE, &limit);
}

std::vector<double> clickOnsets (const juce::AudioBuffer<float>& audio, double rate, float threshold, double gap)
{
    std::vector<double> out;
    const auto* d = audio.getReadPointer (0);
    // Set just over one gap before the start, so a click on sample 0 still counts.
    int64_t lastLoud = -(int64_t) (gap * rate) - 1;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        if (std::abs (d[i]) <= threshold)
            continue;
        if (i - lastLoud > (int64_t) (gap * rate))
            out.push_back (i / rate);
        // Moves on with every loud sample, so the gap is measured from the end of the last sound
        // and a long sound counts once.
        lastLoud = i;
    }
    return out;
}

} // namespace tc::test
