#pragma once

#include "analysis/audio/SystemAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace tc
{

/** The one audio format registry: every reader of audio, and every test whether a file
    is audio, goes through it. Built once on first use from any thread, kept until exit,
    read-only after. Formats are tried in this order: WAV (the default; ".wav .bwf"),
    AIFF, FLAC, Ogg Vorbis, Opus, the system decoder, MP3 (read through FFmpeg: see
    Mp3AudioFormat). Only regular files are opened.

    Every reader it hands out has 1 to 64 channels, a sample rate from 1 Hz to 768 kHz
    and a length above 0 that the file's size can hold, so callers may allocate by it.
    A compressed file's length is what it decodes to, counted when the reader is made (a
    cut or damaged file's up to where decoding breaks off; its metadata then carries
    detail::endedEarlyKey); an uncompressed one's is cut to its bytes, and its header is
    checked before JUCE's reader parses it. */
juce::AudioFormatManager& formats();

namespace detail
{
/** Registers the registry's formats, in order, into an empty manager; the system decoder
    takes its extensions from `systemExtensions`. */
void registerFormats (juce::AudioFormatManager& manager,
                      const SystemAudioFormat::ExtensionQuery& systemExtensions);

/** What the registry makes of the figures a reader took from a file's header: nullopt to
    refuse the file, else the length to use. An uncompressed file's length is cut to what
    its bytes hold (a truncated recording stays readable); a compressed file claiming far
    more than its bytes could code is refused. `streamBytes` below 0 means unknown. */
std::optional<juce::int64> trustedLength (juce::int64 numChannels, double sampleRate, int bitsPerSample,
                                          juce::int64 lengthInSamples, juce::int64 streamBytes,
                                          bool compressed);
} // namespace detail

} // namespace tc
