#include "analysis/audio/OpusAudioFormat.h"

#include "analysis/audio/DecodedLength.h"

#include <opusfile.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace tc
{
namespace
{
// The largest Opus packet decodes to 120 ms; a scratch block of that size always holds
// one op_read_float call's output.
constexpr int maxFrameSamples = 5760;
constexpr int maxChannels = 255;

int readCallback (void* stream, unsigned char* buffer, int bytes)
{
    return static_cast<juce::InputStream*> (stream)->read (buffer, bytes);
}

int seekCallback (void* stream, opus_int64 offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (stream);
    juce::int64 target = offset;

    if (whence == SEEK_CUR)
        target += in->getPosition();
    else if (whence == SEEK_END)
    {
        const auto total = in->getTotalLength();

        if (total < 0)
            return -1;

        target += total;
    }
    else if (whence != SEEK_SET)
        return -1;

    return target >= 0 && in->setPosition (target) ? 0 : -1;
}

opus_int64 tellCallback (void* stream)
{
    return static_cast<juce::InputStream*> (stream)->getPosition();
}

class OpusReader final : public ReadOnlyReader
{
public:
    explicit OpusReader (juce::InputStream* in) : ReadOnlyReader (in, "Opus file")
    {
        const OpusFileCallbacks callbacks { readCallback, seekCallback, tellCallback, nullptr };
        int error = 0;
        file = op_open_callbacks (in, &callbacks, nullptr, 0, &error);

        if (file == nullptr || ! op_seekable (file))
            return;

        // Chained files may change the channel count between links; those are read as
        // stereo so every block has one shape.
        const auto links = op_link_count (file);
        const auto* first = op_head (file, 0);

        if (links < 1 || first == nullptr)
            return;

        int channels = first->channel_count;

        for (int li = 1; li < links; ++li)
            if (const auto* head = op_head (file, li); head == nullptr || head->channel_count != channels)
                mixedLinks = true;

        if (mixedLinks)
            channels = 2;

        const auto total = op_pcm_total (file, -1);

        if (channels < 1 || channels > maxChannels || total < 0)
            return;

        scratch.resize ((size_t) (maxFrameSamples * channels));
        numChannels = (unsigned int) channels;
        const auto decoded = countSamples();
        if (! decoded || op_pcm_seek (file, 0) != 0)
        {
            numChannels = 0;
            return;
        }

        sampleRate = 48000.0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = decoded->length;
        if (decoded->brokeOff || decoded->length < total)
            metadataValues.set (detail::endedEarlyKey, "1");
    }

    ~OpusReader() override
    {
        if (file != nullptr)
            op_free (file);
    }

    bool readWithin (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        if (startSampleInFile != position)
        {
            if (op_pcm_seek (file, startSampleInFile) != 0)
                return failRead (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);

            position = startSampleInFile;
        }

        const int channels = (int) numChannels;
        int done = 0;

        while (done < numSamples)
        {
            // Ask for no more than is wanted, so the decoder's position stays the caller's.
            const int want = std::min (numSamples - done, maxFrameSamples);
            int got = decode (want);

            if (got <= 0)
            {
                // The decoder's position is unknown now; the next read seeks afresh.
                position = -1;
                return failRead (destChannels, numDestChannels, startOffsetInDestBuffer + done,
                                 numSamples - done);
            }

            got = std::min (got, want);

            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                if (destChannels[ch] == nullptr)
                    continue;

                auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done;

                for (int i = 0; i < got; ++i)
                    dest[i] = scratch[(size_t) (i * channels + ch)];
            }

            done += got;
            position += got;
        }

        return true;
    }

private:
    int decode (int want)
    {
        return mixedLinks ? op_read_float_stereo (file, scratch.data(), want * 2)
                          : op_read_float (file, scratch.data(), want * (int) numChannels, nullptr);
    }

    // The granule positions say how long the file is, but a damaged one breaks off before
    // that (a hole or a packet that won't decode), and a read past it would fail: the
    // length is what decodes from the start, up to the first such break.
    std::optional<detail::Decoded> countSamples()
    {
        const auto decoded = detail::countDecoded ([this] { return decode (maxFrameSamples); },
                                                   (juce::int64) (detail::longestFileSeconds * 48000.0));
        if (! decoded || decoded->length <= 0)
            return std::nullopt;
        return decoded;
    }

    OggOpusFile* file = nullptr;
    std::vector<float> scratch;
    juce::int64 position = 0;
    bool mixedLinks = false;
};
} // namespace

OpusAudioFormat::OpusAudioFormat() : ReadOnlyAudioFormat ("Opus file", ".opus") {}
OpusAudioFormat::~OpusAudioFormat() = default;

juce::Array<int> OpusAudioFormat::getPossibleSampleRates() { return { 48000 }; }

std::unique_ptr<juce::AudioFormatReader> OpusAudioFormat::makeReader (juce::InputStream* in)
{
    return std::make_unique<OpusReader> (in);
}

} // namespace tc
