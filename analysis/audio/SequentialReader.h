#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tc
{

/** Reads another reader onwards from where its last read ended, and seeks it only as far
    as it seeks right: to `preroll` samples before the place wanted, the samples between
    warming its decoder up; or, with a preroll below 0, never (a read further back starts
    again from sample 0). So a reader whose own seeking lands in the wrong place still
    gives the right samples: JUCE's MP3 reader decodes garbage for a while after a seek,
    and counts 1152 samples to every frame, where MPEG-2 and 2.5 frames hold 576. Owns
    the reader; takes over its figures and metadata. One thread at a time. */
class SequentialReader final : public juce::AudioFormatReader
{
public:
    SequentialReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 preroll);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    juce::int64 preroll;
    juce::int64 next = 0; // where the source's next read goes without seeking; -1 unknown
    juce::HeapBlock<int> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequentialReader)
};

} // namespace tc
