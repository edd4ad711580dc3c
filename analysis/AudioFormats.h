#pragma once

#include "analysis/SystemAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tc
{

/** The one audio format registry: every reader of audio, and every test whether a file
    is audio, goes through it. Built once on first use from any thread, kept until exit,
    read-only after. Formats are tried in this order: WAV (the default; ".wav .bwf"),
    AIFF, FLAC, Ogg Vorbis, Opus, the system decoder, MP3. */
juce::AudioFormatManager& formats();

namespace detail
{
/** Registers the registry's formats, in order, into an empty manager; the system decoder
    takes its extensions from `systemExtensions`. */
void registerFormats (juce::AudioFormatManager& manager,
                      const SystemAudioFormat::ExtensionQuery& systemExtensions);
} // namespace detail

} // namespace tc
