#pragma once

#include "analysis/audio/ReadOnlyAudioFormat.h"

#include <functional>
#include <optional>
#include <string>

namespace tc
{

/** The system decoder: reads, through the system's FFmpeg libraries, the audio files the
    program's other formats don't (MPEG-4 audio with AAC or ALAC, CAF, WMA, ...); never
    writes.

    Its extensions come from a query made once at construction. When the query fails the
    format still exists but claims no extension, so no file reaches it.

    Readers deliver floating-point data at the file's own rate with an exact length
    (counted by decoding the whole stream once when the reader is made, so creating a
    reader costs one decode pass) and seek to any sample. A cut or damaged file's length
    ends at its first decoding error, and its metadata then carries
    detail::endedEarlyKey. Only the audio demuxers the
    extension table names are ever used, and a file can never make the decoder open
    another file or address. Corrupt input gives no reader, or a read that
    returns false; never a crash or a hang. Each reader owns its decoder: readers may be
    created and used on different threads at once, one reader by one thread at a time. */
class SystemAudioFormat : public ReadOnlyAudioFormat
{
public:
    /** Lists readable file extensions without the leading "."; nullopt when it failed. */
    using ExtensionQuery = std::function<std::optional<juce::StringArray>()>;

    /** The real query: the extensions of the audio containers the linked FFmpeg
        libraries can demultiplex. Fails when none of them is present. */
    static std::optional<juce::StringArray> queryExtensions();

    explicit SystemAudioFormat (const ExtensionQuery& query = queryExtensions);
    ~SystemAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;

protected:
    std::unique_ptr<juce::AudioFormatReader> makeReader (juce::InputStream* in) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemAudioFormat)
};

namespace detail
{
/** A reader of the system decoder's kind that uses only the named FFmpeg demuxers
    (comma-separated) and calls itself `formatName`. It owns `in`; its numChannels is 0
    when it can't read the stream. */
std::unique_ptr<juce::AudioFormatReader> makeSystemReader (juce::InputStream* in, const std::string& demuxers,
                                                          const juce::String& formatName);
} // namespace detail

} // namespace tc
