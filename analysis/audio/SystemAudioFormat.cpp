#include "analysis/audio/SystemAudioFormat.h"

#include "analysis/audio/DecodedLength.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace tc
{
namespace
{
const char* const systemFormatName = "FFmpeg supported file";

// The audio containers we hand to FFmpeg, by demuxer name, with the file extensions they
// stand for. FFmpeg's own extension lists also name video, image and text formats, which
// must never count as audio; and extensions the program's other formats read are left
// out so those files keep their own readers.
struct Container
{
    const char* demuxer;
    const char* extensions;
};

constexpr Container containers[] = {
    { "mov", "m4a m4b mp4 3gp 3g2" },
    { "aac", "aac adts" },
    { "caf", "caf" },
    { "asf", "wma" },
    { "ac3", "ac3" },
    { "eac3", "ec3 eac3" },
    { "dts", "dts" },
    { "wv", "wv" },
    { "ape", "ape" },
    { "tta", "tta" },
    { "tak", "tak" },
    { "mpc", "mpc" },
    { "mpc8", "mpc" },
    { "matroska", "mka" },
    { "ogg", "oga" },
    { "au", "au snd" },
    { "w64", "w64" },
    { "aiff", "aifc" },
    { "amr", "amr" },
    { "voc", "voc" },
    { "dsf", "dsf" },
    { "shn", "shn" },
};

// Limits on what a file may make a reader hold or do; beyond them the file is refused.
constexpr int maxChannels = 64;
constexpr int maxSampleRate = 768000;
constexpr int maxFrameValues = 1 << 22;          // channels x samples of one decoded frame
constexpr int maxPacketsWithoutAudio = 1 << 16;
constexpr int ioBufferSize = 1 << 16;
// Seeking by timestamp starts this far before the target so lossy decoders settle.
constexpr double seekPrerollSeconds = 1.0;
// Closer than this ahead, decoding forward is cheaper than seeking.
constexpr double forwardDecodeSeconds = 5.0;

const std::string& demuxerWhitelist()
{
    static const std::string list = [] {
        std::string s;

        for (const auto& c : containers)
        {
            if (! s.empty())
                s += ',';

            s += c.demuxer;
        }

        return s;
    }();
    return list;
}

void quietenFfmpeg()
{
    static std::once_flag once;
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}

int readPacket (void* opaque, uint8_t* buffer, int size)
{
    const auto n = static_cast<juce::InputStream*> (opaque)->read (buffer, size);
    return n > 0 ? n : AVERROR_EOF;
}

int64_t seekStream (void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (opaque);
    const auto total = in->getTotalLength();
    whence &= ~AVSEEK_FORCE;

    if (whence == AVSEEK_SIZE)
        return total >= 0 ? total : AVERROR (ENOSYS);

    juce::int64 target = offset;

    if (whence == SEEK_CUR)
        target += in->getPosition();
    else if (whence == SEEK_END)
    {
        if (total < 0)
            return AVERROR (ENOSYS);

        target += total;
    }
    else if (whence != SEEK_SET)
        return AVERROR (EINVAL);

    if (target < 0 || ! in->setPosition (target))
        return AVERROR (EIO);

    return target;
}

// Demuxers such as HLS or concat would open further files or addresses named inside the
// file; nothing a file says may reach beyond the stream we were given.
int refuseToOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

float sampleToFloat (const uint8_t* data, AVSampleFormat format, size_t index)
{
    switch (format)
    {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_U8P:  return ((float) data[index] - 128.0f) / 128.0f;
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: return (float) reinterpret_cast<const int16_t*> (data)[index] / 32768.0f;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P: return (float) ((double) reinterpret_cast<const int32_t*> (data)[index] / 2147483648.0);
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_S64P: return (float) ((double) reinterpret_cast<const int64_t*> (data)[index] / 9223372036854775808.0);
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*> (data)[index];
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP: return (float) reinterpret_cast<const double*> (data)[index];
        case AV_SAMPLE_FMT_NONE:
        case AV_SAMPLE_FMT_NB:
        default:                 return 0.0f;
    }
}

/** One pass of demultiplexing and decoding over the stream, from its start. */
class Decoder
{
public:
    enum class Step { frame, end, error };

    ~Decoder()
    {
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format);

        if (io != nullptr)
            av_freep (&io->buffer);

        avio_context_free (&io);
    }

    /** Opens the stream with one of the demuxers in `whitelist` (comma-separated). */
    bool open (juce::InputStream& in, const std::string& whitelist)
    {
        if (! in.setPosition (0))
            return false;

        auto* buffer = static_cast<unsigned char*> (av_malloc (ioBufferSize));

        if (buffer == nullptr)
            return false;

        io = avio_alloc_context (buffer, ioBufferSize, 0, &in, readPacket, nullptr, seekStream);

        if (io == nullptr)
        {
            av_free (buffer);
            return false;
        }

        format = avformat_alloc_context();

        if (format == nullptr)
            return false;

        format->pb = io;
        format->io_open = refuseToOpen;
        format->format_whitelist = av_strdup (whitelist.c_str());

        // avformat_open_input frees the context when it fails.
        if (avformat_open_input (&format, nullptr, nullptr, nullptr) < 0)
        {
            format = nullptr;
            return false;
        }

        if (avformat_find_stream_info (format, nullptr) < 0)
            return false;

        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);

        if (stream < 0 || decoder == nullptr)
            return false;

        for (unsigned int i = 0; i < format->nb_streams; ++i)
            if ((int) i != stream)
                format->streams[i]->discard = AVDISCARD_ALL;

        codec = avcodec_alloc_context3 (decoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();

        if (codec == nullptr || packet == nullptr || frame == nullptr
            || avcodec_parameters_to_context (codec, format->streams[stream]->codecpar) < 0)
            return false;

        // One thread per reader: frame threading would only add delay and threads.
        codec->thread_count = 1;
        return avcodec_open2 (codec, decoder, nullptr) >= 0;
    }

    /** Decodes the next frame with audio in it into `frame`. */
    Step next()
    {
        for (int idle = 0; idle < maxPacketsWithoutAudio; ++idle)
        {
            const auto received = avcodec_receive_frame (codec, frame);

            if (received >= 0)
            {
                if (frame->nb_samples > 0)
                    return Step::frame;

                continue;
            }

            if (received == AVERROR_EOF)
                return Step::end;

            if (received != AVERROR (EAGAIN))
                return Step::error;

            if (draining)
                return Step::end;

            const auto read = av_read_frame (format, packet);

            if (read == AVERROR_EOF)
            {
                draining = true;

                if (avcodec_send_packet (codec, nullptr) < 0)
                    return Step::end;

                continue;
            }

            if (read < 0)
                return Step::error;

            const auto sent = packet->stream_index == stream ? avcodec_send_packet (codec, packet) : 0;
            av_packet_unref (packet);

            if (sent < 0 && sent != AVERROR (EAGAIN))
                return Step::error;
        }

        return Step::error;
    }

    /** Moves near `seconds` by timestamp, keyframe at or before it; drops decoder state. */
    bool seekTo (double seconds)
    {
        const auto* st = format->streams[stream];
        const auto ts = av_rescale_q ((int64_t) (seconds * AV_TIME_BASE), AV_TIME_BASE_Q, st->time_base)
                        + (st->start_time != AV_NOPTS_VALUE ? st->start_time : 0);

        if (av_seek_frame (format, stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
            return false;

        avcodec_flush_buffers (codec);
        draining = false;
        return true;
    }

    AVRational timeBase() const { return format->streams[stream]->time_base; }

    /** The container's own idea of the stream's length in seconds; 0 when it has none
        or only guessed it from the bit rate. */
    double statedSeconds() const
    {
        if (format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
            return 0.0;
        const auto* st = format->streams[stream];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            return (double) st->duration * av_q2d (st->time_base);
        return format->duration != AV_NOPTS_VALUE && format->duration > 0 ? (double) format->duration / AV_TIME_BASE : 0.0;
    }

    AVFrame* frame = nullptr;

private:
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    bool draining = false;
};

class SystemReader final : public ReadOnlyReader
{
public:
    SystemReader (juce::InputStream* in, std::string demuxers, const juce::String& name)
        : ReadOnlyReader (in, name), whitelist (std::move (demuxers))
    {
        if (! (countFrames() && rewind()))
            numChannels = 0;
    }

    bool readWithin (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        if (! moveTo (startSampleInFile))
            return failRead (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);

        auto at = startSampleInFile;
        int done = 0;

        while (done < numSamples)
        {
            if (at >= blockStart + blockLength && ! decodeBlock())
                return failRead (destChannels, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);

            const auto from = (size_t) (at - blockStart);
            const auto count = (int) std::min<juce::int64> (numSamples - done, blockStart + blockLength - at);

            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    std::copy_n (block.data() + (size_t) ch * (size_t) blockLength + from, count,
                                 reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done);

            done += count;
            at += count;
        }

        return true;
    }

private:
    // The container's duration is an estimate for many formats, so the length is what
    // the decoder really produces: up to the first error in a damaged or cut file, which
    // then counts as ended early. The same pass tells whether timestamps match sample
    // positions exactly, which decides whether seeking may trust them.
    bool countFrames()
    {
        Decoder d;

        if (! d.open (*input, whitelist))
            return false;

        juce::int64 total = 0;
        juce::int64 limit = 0;
        int64_t firstPts = AV_NOPTS_VALUE;
        bool brokeOff = false;
        timestampsExact = true;

        for (;;)
        {
            const auto step = d.next();

            if (step == Decoder::Step::end)
                break;

            if (step == Decoder::Step::error)
            {
                brokeOff = true;
                break;
            }

            const auto* f = d.frame;

            if (total == 0)
            {
                const auto channels = f->ch_layout.nb_channels;

                if (channels < 1 || channels > maxChannels || f->sample_rate < 1 || f->sample_rate > maxSampleRate)
                    return false;

                numChannels = (unsigned int) channels;
                sampleRate = f->sample_rate;
                limit = (juce::int64) (detail::longestFileSeconds * f->sample_rate);
                firstPts = f->best_effort_timestamp;
            }

            if (! frameFits (*f))
            {
                brokeOff = true;
                break;
            }

            if (firstPts == AV_NOPTS_VALUE || f->best_effort_timestamp == AV_NOPTS_VALUE
                || positionOf (f->best_effort_timestamp - firstPts, d.timeBase()) != total)
                timestampsExact = false;

            total += f->nb_samples;

            if (total > limit)
                return false;
        }

        if (total == 0)
            return false;

        // A stated length is an estimate: only a shortfall of a second or more counts.
        if (brokeOff || (double) total + sampleRate < d.statedSeconds() * sampleRate)
            metadataValues.set (detail::endedEarlyKey, "1");

        firstTimestamp = firstPts;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = total;
        return true;
    }

    bool frameFits (const AVFrame& f) const
    {
        return f.ch_layout.nb_channels == (int) numChannels && f.sample_rate == (int) sampleRate
               && f.nb_samples > 0 && (juce::int64) f.nb_samples * numChannels <= maxFrameValues
               && av_get_bytes_per_sample ((AVSampleFormat) f.format) > 0 && f.extended_data != nullptr;
    }

    juce::int64 positionOf (int64_t timestamp, AVRational timeBase) const
    {
        return av_rescale_q (timestamp, timeBase, AVRational { 1, (int) sampleRate });
    }

    bool rewind()
    {
        decoder = std::make_unique<Decoder>();

        if (! decoder->open (*input, whitelist))
        {
            decoder.reset();
            return false;
        }

        blockStart = 0;
        blockLength = 0;
        return true;
    }

    // Leaves the block holding `target`, or just before it so the next decode reaches it.
    bool moveTo (juce::int64 target)
    {
        const auto end = blockStart + blockLength;

        if (decoder != nullptr && target >= blockStart && target < end)
            return true;

        const bool nearAhead = decoder != nullptr && target >= end
                               && target - end < (juce::int64) (forwardDecodeSeconds * sampleRate);

        if (! nearAhead)
        {
            const auto preroll = (juce::int64) (seekPrerollSeconds * sampleRate);

            if (! (timestampsExact && target > preroll && seekByTimestamp (target - preroll)) && ! rewind())
                return false;
        }

        while (blockStart + blockLength <= target)
            if (! decodeBlock())
                return false;

        return true;
    }

    bool seekByTimestamp (juce::int64 position)
    {
        if (decoder == nullptr || ! decoder->seekTo ((double) position / sampleRate))
            return false;

        // Take the first frame's position from its timestamp; a frame without one, or one
        // past the wanted position, means the seek can't be trusted.
        if (decoder->next() != Decoder::Step::frame)
            return false;

        const auto ts = decoder->frame->best_effort_timestamp;

        if (ts == AV_NOPTS_VALUE)
            return false;

        const auto at = positionOf (ts - firstTimestamp, decoder->timeBase());

        if (at < 0 || at > position)
            return false;

        blockStart = at;
        blockLength = 0;
        return convert (*decoder->frame);
    }

    bool decodeBlock()
    {
        if (decoder == nullptr)
            return false;

        const auto step = decoder->next();

        if (step != Decoder::Step::frame)
        {
            decoder.reset();
            return false;
        }

        blockStart += blockLength;
        blockLength = 0;
        return convert (*decoder->frame);
    }

    bool convert (const AVFrame& f)
    {
        if (! frameFits (f))
        {
            decoder.reset();
            return false;
        }

        const auto format = (AVSampleFormat) f.format;
        const bool planar = av_sample_fmt_is_planar (format) != 0;
        const auto channels = (int) numChannels;
        block.resize ((size_t) channels * (size_t) f.nb_samples);

        for (int ch = 0; ch < channels; ++ch)
        {
            const uint8_t* data = f.extended_data[planar ? ch : 0];
            auto* out = block.data() + (size_t) ch * (size_t) f.nb_samples;

            for (int i = 0; i < f.nb_samples; ++i)
                out[i] = sampleToFloat (data, format, planar ? (size_t) i : (size_t) (i * channels + ch));
        }

        blockLength = f.nb_samples;
        return true;
    }

    std::string whitelist;            // the demuxers this reader may use
    std::unique_ptr<Decoder> decoder; // null after an error: the next read starts afresh
    std::vector<float> block;          // the last decoded frame, planar
    juce::int64 blockStart = 0;
    int blockLength = 0;
    int64_t firstTimestamp = 0;
    bool timestampsExact = false;
};
} // namespace

std::optional<juce::StringArray> SystemAudioFormat::queryExtensions()
{
    juce::StringArray extensions;

    for (const auto& c : containers)
        if (av_find_input_format (c.demuxer) != nullptr)
            extensions.addTokens (c.extensions, " ", "");

    extensions.removeDuplicates (true);

    if (extensions.isEmpty())
        return std::nullopt;

    return extensions;
}

namespace
{
juce::StringArray dotted (const SystemAudioFormat::ExtensionQuery& query)
{
    juce::StringArray result;

    if (query == nullptr)
        return result;

    if (const auto listed = query())
        for (const auto& e : *listed)
            if (e.trim().isNotEmpty())
                result.add ("." + e.trim().trimCharactersAtStart ("."));

    result.removeDuplicates (true);
    return result;
}
} // namespace

SystemAudioFormat::SystemAudioFormat (const ExtensionQuery& query)
    : ReadOnlyAudioFormat (systemFormatName, dotted (query))
{
    quietenFfmpeg();
}

SystemAudioFormat::~SystemAudioFormat() = default;

juce::Array<int> SystemAudioFormat::getPossibleSampleRates() { return {}; }

std::unique_ptr<juce::AudioFormatReader> SystemAudioFormat::makeReader (juce::InputStream* in)
{
    return std::make_unique<SystemReader> (in, demuxerWhitelist(), systemFormatName);
}

namespace detail
{
std::unique_ptr<juce::AudioFormatReader> makeSystemReader (juce::InputStream* in, const std::string& demuxers,
                                                          const juce::String& formatName)
{
    quietenFfmpeg();
    return std::make_unique<SystemReader> (in, demuxers, formatName);
}
} // namespace detail

} // namespace tc
