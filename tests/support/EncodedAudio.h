#pragma once

#include "support/AudioFixtures.h"

// Test fixtures: small audio files made at test time, with JUCE's writers or through
// FFmpeg's encoders (the same libraries the program links), so no encoder programs are
// needed.

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

namespace tc::test
{

/** A deterministic test signal: a different tone per channel plus a click every 0.25 s,
    at a level that no codec clips. */
juce::AudioBuffer<float> testSignal (int channels, int numSamples, double rate);

/** Writes `signal` with one of JUCE's writers; returns false on failure. */
bool writeWithJuce (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& signal,
                    double rate, int bits);

/** Whether the linked FFmpeg has the encoder (builds differ: some lack libmp3lame). */
bool hasFfmpegEncoder (const char* encoder);

/** Encodes `signal` with FFmpeg's encoder `encoder` into the container `muxer`, whose
    options (e.g. "movflags=+faststart") may be given. Returns an empty string on success,
    else what failed. */
std::string encodeWithFfmpeg (const juce::File& file, const char* muxer, const char* encoder,
                              const juce::AudioBuffer<float>& signal, int rate, const char* muxerOptions = nullptr);

} // namespace tc::test
