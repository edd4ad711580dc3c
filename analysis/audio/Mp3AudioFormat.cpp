/*
 * Opens MP3 streams with makeSystemReader in place of the inherited decoder, and leaves the
 * stream's ownership on failure to readerOrNothing.
 */
#include "analysis/audio/Mp3AudioFormat.h"

#include "analysis/audio/ReadOnlyAudioFormat.h"
#include "analysis/audio/SystemAudioFormat.h"

namespace tc
{

juce::AudioFormatReader* Mp3AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    return readerOrNothing (detail::makeSystemReader (sourceStream, "mp3", getFormatName()), deleteStreamIfOpeningFails);
}

} // namespace tc
