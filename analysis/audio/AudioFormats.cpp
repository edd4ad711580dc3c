#include "analysis/audio/AudioFormats.h"

#include "analysis/audio/OpusAudioFormat.h"

#include <cmath>

namespace tc
{
namespace detail
{
namespace
{
constexpr juce::int64 maxChannels = 64;
constexpr double maxSampleRate = 768000.0;
// No codec we read packs more samples into a byte than this (a silent FLAC with the
// largest blocks comes to a few thousand); a header that claims more is lying.
constexpr juce::int64 maxSamplesPerByte = 16384;

// Readers take channel counts and lengths from the file's header, and callers allocate
// by them; the registry checks them once for every format.
template <class Format>
class Checked final : public Format
{
public:
    using Format::Format;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        const auto bytes = in != nullptr ? in->getTotalLength() : -1;
        std::unique_ptr<juce::AudioFormatReader> r (Format::createReaderFor (in, deleteStreamIfOpeningFails));

        if (r == nullptr)
            return nullptr;

        if (const auto length = trustedLength ((juce::int64) r->numChannels, r->sampleRate, (int) r->bitsPerSample,
                                               r->lengthInSamples, bytes, this->isCompressed()))
        {
            r->lengthInSamples = *length;
            return r.release();
        }

        if (! deleteStreamIfOpeningFails)
            r->input = nullptr;

        return nullptr;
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
    manager.registerFormat (new Checked<juce::MP3AudioFormat>(), false);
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
