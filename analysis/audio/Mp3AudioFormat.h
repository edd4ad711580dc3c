#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tc
{

/** The registry's MP3 entry: JUCE's MP3 format (".mp3", "MP3 file"), whose files are read
    through FFmpeg's MP3 demuxer and decoder alone, with the system decoder's guarantees
    (the length that decodes, exact seeking, a damaged file read up to its first error).
    JUCE's own decoder writes past its arrays on some damaged frames, decodes garbage for
    a while after a seek, and takes every frame for 1152 samples where MPEG-2 and 2.5
    frames hold 576. Never writes. Readers as the system decoder's: one thread each. */
class Mp3AudioFormat : public juce::MP3AudioFormat
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
};

} // namespace tc
