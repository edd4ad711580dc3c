#pragma once

#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tc::test
{

/** Lets this process's files grow to `bytes` only while it lives (writes past that fail
    instead of raising SIGXFSZ), so tests can make a write fail part-way. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    unsigned long long previous = 0;
};

/** Writes audio with the format the file's extension names (WAV, AIFF, FLAC, Ogg). */
bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 16);

/** Reads a whole file through the format registry; empty buffer when unreadable. */
juce::AudioBuffer<float> readAudio (const juce::File& file, double* rate = nullptr);

/** Short 3 kHz bursts (4 ms, decaying) at the given times, in every channel. */
juce::AudioBuffer<float> clickTrack (const std::vector<double>& times, double rate, double seconds, int channels = 1);

/** Times of clicks: where the first channel's magnitude first rises above `threshold`
    after at least `gap` seconds below it. */
std::vector<double> clickOnsets (const juce::AudioBuffer<float>& audio, double rate, float threshold, double gap = 0.1);

} // namespace tc::test
