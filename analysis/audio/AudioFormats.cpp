#include "analysis/audio/AudioFormats.h"

#include "analysis/audio/DecodedLength.h"
#include "analysis/audio/HeaderCheck.h"
#include "analysis/audio/HiddenChunks.h"
#include "analysis/audio/Mp3AudioFormat.h"
#include "analysis/audio/OpusAudioFormat.h"
#include "platform/RegularFile.h"

#include <cmath>
#include <type_traits>

namespace tc
{
namespace detail
{
namespace
{
constexpr juce::int64 maxChannels = mostChannels;
constexpr double maxSampleRate = 768000.0;
// No codec we read packs more samples into a byte than this (a silent FLAC with the
// largest blocks comes to a few thousand); a header that claims more is lying.
constexpr juce::int64 maxSamplesPerByte = 16384;

// Readers take channel counts, sample formats and lengths from the file's header, and
// callers allocate by them; the registry checks them once for every format. The
// uncompressed formats' headers are checked before JUCE parses them, and a compressed
// file's length is counted by decoding it.
template <class Format>
class Checked final : public Format
{
public:
    using Format::Format;

    bool canHandleFile (const juce::File& file) override
    {
        return Format::canHandleFile (file) && platform::isRegularFile (file);
    }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        if (in == nullptr)
            return nullptr;

        const auto refuse = [&]() -> juce::AudioFormatReader* {
            if (deleteStreamIfOpeningFails)
                delete in;
            return nullptr;
        };

        std::vector<juce::int64> hidden;
        if (! headerSafe (*in, hidden))
            return refuse();

        // The reader reads through a stream that hides the chunks it mustn't parse; that
        // stream takes the caller's over only once the reader is kept.
        const auto start = in->getPosition();
        const auto bytes = in->getTotalLength();
        std::unique_ptr<HiddenChunks> masked;
        if (! hidden.empty())
            masked = std::make_unique<HiddenChunks> (*in, std::move (hidden));
        juce::InputStream* seen = masked != nullptr ? masked.get() : in;
        std::unique_ptr<juce::AudioFormatReader> r (Format::createReaderFor (seen, false));

        if (r != nullptr && sampleFormatOk (*r))
            if (const auto length = trustedLength ((juce::int64) r->numChannels, r->sampleRate, (int) r->bitsPerSample,
                                                   r->lengthInSamples, bytes, this->isCompressed()))
                if (decodesTo (*r, start, *length))
                {
                    if (masked != nullptr)
                        masked.release()->takeOver();
                    return r.release();
                }

        if (r != nullptr)
            r->input = nullptr;
        return refuse();
    }

private:
    static bool headerSafe (juce::InputStream& in, std::vector<juce::int64>& hidden)
    {
        if constexpr (std::is_same_v<Format, juce::WavAudioFormat>)
            return wavHeaderSafe (in, &hidden);
        else if constexpr (std::is_same_v<Format, juce::AiffAudioFormat>)
            return aiffHeaderSafe (in, &hidden);
        else
            return true;
    }

    static bool sampleFormatOk (const juce::AudioFormatReader& r)
    {
        if constexpr (std::is_same_v<Format, juce::WavAudioFormat> || std::is_same_v<Format, juce::AiffAudioFormat>)
            return sampleFormatSupported ((int) r.bitsPerSample, r.usesFloatingPointData);
        else
            return true;
    }

    /** Sets the reader's length to what its file decodes to, given the length the header
        claimed (already checked); false when nothing decodes. */
    static bool decodesTo (juce::AudioFormatReader& r, juce::int64 start, juce::int64 claimed)
    {
        const auto limit = (juce::int64) (longestFileSeconds * r.sampleRate);
        std::optional<Decoded> decoded;

        if constexpr (std::is_same_v<Format, juce::FlacAudioFormat>)
            decoded = decodedFlac (*r.input, start, limit);
        else if constexpr (std::is_same_v<Format, juce::OggVorbisAudioFormat>)
            decoded = decodedVorbis (*r.input, start, limit);
        else
        {
            // Uncompressed lengths were cut to the bytes; our own readers count themselves.
            r.lengthInSamples = claimed;
            return true;
        }

        if (! decoded || (decoded->length <= 0 && claimed > 0))
            return false;

        // A file that holds all its header promised is whole, whatever junk (a tag, say)
        // follows the audio; without a promise, breaking off says it ended early.
        const auto header = decoded->header >= 0 ? decoded->header : claimed;
        if (header > 0 ? decoded->length < header : decoded->brokeOff)
            r.metadataValues.set (endedEarlyKey, "1");
        r.lengthInSamples = decoded->length;
        return true;
    }
};
} // namespace

std::optional<juce::int64> trustedLength (juce::int64 numChannels, double sampleRate, int bitsPerSample,
                                          juce::int64 lengthInSamples, juce::int64 streamBytes, bool compressed)
{
    if (numChannels < 1 || numChannels > maxChannels || ! std::isfinite (sampleRate) || sampleRate < 1.0
        || sampleRate > maxSampleRate || lengthInSamples < 0)
        return std::nullopt;

    auto length = lengthInSamples;

    if (streamBytes >= 0)
    {
        if (compressed)
        {
            if (length / maxSamplesPerByte > streamBytes)
                return std::nullopt;
        }
        else
        {
            const auto bytesPerFrame = numChannels * std::max (1, (bitsPerSample + 7) / 8);
            length = std::min (length, streamBytes / bytesPerFrame);
        }
    }

    // An empty recording is valid; a header promising audio the file doesn't hold is not.
    if (length <= 0 && lengthInSamples > 0)
        return std::nullopt;

    return length;
}

void registerFormats (juce::AudioFormatManager& manager,
                      const SystemAudioFormat::ExtensionQuery& systemExtensions)
{
    manager.registerFormat (new Checked<juce::WavAudioFormat>(), true);
    manager.registerFormat (new Checked<juce::AiffAudioFormat>(), false);
    manager.registerFormat (new Checked<juce::FlacAudioFormat>(), false);
    manager.registerFormat (new Checked<juce::OggVorbisAudioFormat>(), false);
    manager.registerFormat (new Checked<OpusAudioFormat>(), false);
    manager.registerFormat (new Checked<SystemAudioFormat> (systemExtensions), false);
    manager.registerFormat (new Checked<Mp3AudioFormat>(), false);
}
} // namespace detail

namespace
{
struct Manager final : juce::AudioFormatManager
{
    Manager() { detail::registerFormats (*this, SystemAudioFormat::queryExtensions); }

    // clearFormats deletes from the last registered to the first.
    ~Manager() { clearFormats(); }
};
} // namespace

juce::AudioFormatManager& formats()
{
    static Manager manager;
    return manager;
}

} // namespace tc
