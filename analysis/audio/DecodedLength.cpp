/*
 * Counts the samples a FLAC or Ogg Vorbis stream yields by decoding it from `start` and keeping
 * none of the audio. Both entry points wrap the stream in a Source and hand the codec library
 * callbacks that get back to it through their data pointer, so the library sees offsets counted
 * from `start`. For FLAC the count builds up in flacWrite, in a FlacCount the callbacks share with
 * the decoding loop; STREAMINFO has to come before the first frame. For Vorbis, countDecoded adds
 * up what each ov_read_float call returns.
 */
#include "analysis/audio/DecodedLength.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tc::detail
{
namespace
{
/** A stream seen from `start` on, as the codec libraries want it; the position it had is
    restored at the end. */
struct Source
{
    Source (juce::InputStream& s, juce::int64 from) : in (s), start (from), restore (s.getPosition())
    {
        in.setPosition (start);
    }
    ~Source() { in.setPosition (restore); }

    juce::InputStream& in;
    juce::int64 start, restore;
};

struct FlacCount
{
    Source& source;
    juce::int64 limit;
    juce::int64 total = 0;
    // Sample number of the first frame, which need not be 0; later frames are checked against it
    // plus `total`.
    juce::uint64 first = 0;
    juce::int64 header = -1;
    unsigned channels = 0, bits = 0;
    bool started = false;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus flacRead (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& in = static_cast<FlacCount*> (data)->source.in;
    // The cap keeps the size within an int; a short read is fine, since libFLAC asks again for the
    // rest.
    const auto n = in.read (buffer, (int) std::min<size_t> (*bytes, 1 << 20));
    *bytes = (size_t) std::max (n, 0);
    return n > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderSeekStatus flacSeek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    auto& s = static_cast<FlacCount*> (data)->source;
    // Halving the bound leaves room to add `start` without overflow. With `start` at 40, offset
    // 100 lands on position 140.
    return offset < (FLAC__uint64) (std::numeric_limits<juce::int64>::max() / 2) && s.in.setPosition (s.start + (juce::int64) offset)
               ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
               : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus flacTell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    auto& s = static_cast<FlacCount*> (data)->source;
    *offset = (FLAC__uint64) std::max<juce::int64> (0, s.in.getPosition() - s.start);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus flacLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    auto& s = static_cast<FlacCount*> (data)->source;
    const auto total = s.in.getTotalLength();
    if (total < 0)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    *length = (FLAC__uint64) std::max<juce::int64> (0, total - s.start);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool flacEof (const FLAC__StreamDecoder*, void* data)
{
    return static_cast<FlacCount*> (data)->source.in.isExhausted();
}

// A frame counts when it decoded cleanly, has the stream's shape and carries on where the
// last one ended. The reader finds samples by the numbers in the frames, so after a gap
// they would no longer match what was counted; and JUCE's reader takes every frame to have
// the stream's channels, reading pointers that aren't there from one with fewer.
FLAC__StreamDecoderWriteStatus flacWrite (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const[], void* data)
{
    auto& c = *static_cast<FlacCount*> (data);
    const auto at = frame->header.number.sample_number;
    // After one frame of 4096 samples starting at 0, the next must be numbered 4096; 8192 would
    // mean a lost frame. `channels` and `bits` are 0 until STREAMINFO arrives, so a frame before
    // it fails too.
    if (c.failed || frame->header.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
        || frame->header.channels != c.channels || frame->header.bits_per_sample != c.bits
        || (c.started && at != c.first + (FLAC__uint64) c.total))
    {
        c.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    if (! c.started)
        c.first = at;
    c.started = true;
    c.total += frame->header.blocksize;
    // Going over the limit aborts without setting `failed`; decodedFlac recognises the case by
    // `total` being above `limit`.
    return c.total > c.limit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flacMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto& c = *static_cast<FlacCount*> (data);
    const auto& info = metadata->data.stream_info;
    c.channels = info.channels;
    c.bits = info.bits_per_sample;
    // In STREAMINFO a count of 0 means unknown, so `header` stays at -1.
    if (info.total_samples > 0)
        c.header = (juce::int64) info.total_samples;
}

void flacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    // libFLAC can find its way back after an error and deliver a later frame within the same call;
    // with the flag set, flacWrite refuses that frame and the loop in decodedFlac ends.
    static_cast<FlacCount*> (data)->failed = true;
}

struct VorbisSource
{
    Source& source;
};

size_t vorbisRead (void* buffer, size_t size, size_t count, void* data)
{
    if (size == 0)
        return 0;
    auto& in = static_cast<VorbisSource*> (data)->source.in;
    const auto n = in.read (buffer, (int) std::min<size_t> (size * count, 1 << 20));
    // Like fread, this returns whole items, not bytes: 10 bytes read at size 4 give 2.
    return (size_t) std::max (n, 0) / size;
}

int vorbisSeek (void* data, ogg_int64_t offset, int whence)
{
    // Targets are worked out relative to `start`. With `start` at 100 in a stream of 1000 bytes,
    // SEEK_END with offset 0 gives target 900, which becomes position 1000 again below.
    auto& s = static_cast<VorbisSource*> (data)->source;
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += s.in.getPosition() - s.start;
    else if (whence == SEEK_END)
    {
        const auto total = s.in.getTotalLength();
        if (total < 0)
            return -1;
        target += total - s.start;
    }
    else if (whence != SEEK_SET)
        return -1;
    return target >= 0 && s.in.setPosition (s.start + target) ? 0 : -1;
}

long vorbisTell (void* data)
{
    auto& s = static_cast<VorbisSource*> (data)->source;
    return (long) (s.in.getPosition() - s.start);
}
} // namespace

std::optional<Decoded> decodedFlac (juce::InputStream& in, juce::int64 start, juce::int64 limit)
{
    Source source (in, start);
    FlacCount count { source, limit };
    // Declared after `source` and `count`, so it is destroyed before them on every return: the
    // callbacks use both.
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                  FLAC__stream_decoder_delete);
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder.get(), flacRead, flacSeek, flacTell, flacLength, flacEof, flacWrite,
                                             flacMetadata, flacError, &count)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()))
        return std::nullopt;

    while (! count.failed && count.total <= limit)
    {
        // Reaching the end is not a failure to libFLAC, which still returns true there, so the
        // state has to be tested as well.
        if (! FLAC__stream_decoder_process_single (decoder.get())
            || FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM)
            break;
    }
    FLAC__stream_decoder_finish (decoder.get());

    // Tested first, so that an overlong stream gives nullopt and not a shortened length. A stream
    // with metadata but no frames still gives a result, of length 0.
    if (count.total > limit)
        return std::nullopt;
    return Decoded { count.total, count.failed, count.header };
}

std::optional<Decoded> decodedVorbis (juce::InputStream& in, juce::int64 start, juce::int64 limit)
{
    Source source (in, start);
    VorbisSource data { source };
    // With no close callback, ov_clear leaves the stream open, and Source can still restore its
    // position afterwards.
    const ov_callbacks callbacks { vorbisRead, vorbisSeek, nullptr, vorbisTell };
    OggVorbis_File file;
    // On failure vorbisfile has already cleared `file`, so no ov_clear is due here.
    if (ov_open_callbacks (&data, &file, nullptr, 0, callbacks) != 0)
        return std::nullopt;

    // ov_read_float returns samples per channel, 0 at the end and a negative code for a hole or a
    // bad link, which is what countDecoded expects. `pcm` points into vorbisfile's own buffers, so
    // there is nothing to free. `header` keeps its -1.
    const auto decoded = countDecoded (
        [&file] {
            float** pcm = nullptr;
            int section = 0;
            return ov_read_float (&file, &pcm, 4096, &section);
        },
        limit);
    ov_clear (&file);
    return decoded;
}

} // namespace tc::detail
