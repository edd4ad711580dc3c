/*
 * Makes test signals and encodes them to files, through a JUCE writer or through FFmpeg. The
 * FFmpeg path sets up the muxer, then the encoder, then the file header. It feeds the signal in
 * frames, moving finished packets to the muxer after each one, and finally flushes the encoder and
 * writes the trailer. Guards free the FFmpeg objects on early returns too.
 */
#include "support/EncodedAudio.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace tc::test
{

juce::AudioBuffer<float> testSignal (int channels, int numSamples, double rate)
{
    juce::AudioBuffer<float> b (channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            // True for the first 2 ms of every quarter second, about 96 of each 12000 samples at
            // 48 kHz. The peak stays at or below 0.4 + 0.3 = 0.7.
            const bool click = std::fmod (t, 0.25) < 0.002;
            b.setSample (ch, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * (330.0 + 110.0 * ch) * t)
                                         + (click ? 0.3 : 0.0)));
        }

    return b;
}

bool writeWithJuce (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& signal,
                    double rate, int bits)
{
    // createOutputStream appends to an existing file, so the old one is removed first.
    file.deleteFile();
    auto out = file.createOutputStream();

    if (out == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (out.get(), rate, (unsigned int) signal.getNumChannels(),
                                                                        bits, {}, format.getQualityOptions().size() > 0 ? 5 : 0));

    if (w == nullptr)
        return false;

    // The writer has taken over the stream, so the unique_ptr must let go of it.
    out.release();
    return w->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}

bool hasFfmpegEncoder (const char* encoder) { return avcodec_find_encoder_by_name (encoder) != nullptr; }

std::string encodeWithFfmpeg (const juce::File& file, const char* muxer, const char* encoder,
                              const juce::AudioBuffer<float>& signal, int rate, const char* muxerOptions)
{
    av_log_set_level (AV_LOG_QUIET);
    file.deleteFile();
    const auto path = file.getFullPathName().toStdString();
    const auto* codec = avcodec_find_encoder_by_name (encoder);

    if (codec == nullptr)
        return std::string ("no encoder ") + encoder;

    AVFormatContext* oc = nullptr;

    if (avformat_alloc_output_context2 (&oc, nullptr, muxer, path.c_str()) < 0 || oc == nullptr)
        return std::string ("no muxer ") + muxer;

    // avformat_free_context doesn't close the file, so the deleter does that first. This guard is
    // declared before the others and therefore runs last.
    std::unique_ptr<AVFormatContext, void (*) (AVFormatContext*)> ocGuard (oc, [] (AVFormatContext* c) {
        if (c->pb != nullptr)
            avio_closep (&c->pb);
        avformat_free_context (c);
    });

    auto* st = avformat_new_stream (oc, nullptr);
    auto* c = avcodec_alloc_context3 (codec);
    std::unique_ptr<AVCodecContext*, void (*) (AVCodecContext**)> cGuard (&c, avcodec_free_context);
    const int channels = signal.getNumChannels();

    c->sample_rate = rate;
    av_channel_layout_default (&c->ch_layout, channels);
    c->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;

    // Takes the first format in the encoder's own order that is FLTP, S16P or S16. An encoder
    // listing FLT then S16 gets S16; one listing none of the three keeps its first entry.
    for (auto* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16)
        {
            c->sample_fmt = *f;
            break;
        }

    c->bit_rate = 128000;
    // One tick is one sample, so a frame's pts is simply its sample position.
    c->time_base = AVRational { 1, rate };

    // Must be set before the encoder is opened: such containers keep the codec's setup data in
    // their header, not in the packets.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    if (avcodec_open2 (c, codec, nullptr) < 0 || avcodec_parameters_from_context (st->codecpar, c) < 0)
        return "can't open encoder";

    // This is only a request. avformat_write_header may choose another time base, which is why
    // packets are rescaled before writing.
    st->time_base = c->time_base;

    AVDictionary* options = nullptr;
    if (muxerOptions != nullptr && av_dict_parse_string (&options, muxerOptions, "=", ",", 0) < 0)
        return "bad muxer options";
    const bool opened = avio_open (&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    const bool headerWritten = opened && avformat_write_header (oc, &options) >= 0;
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // whether or not the header was written.
    av_dict_free (&options);
    if (! headerWritten)
        return "can't write header";

    auto* frame = av_frame_alloc();
    auto* packet = av_packet_alloc();
    std::unique_ptr<AVFrame*, void (*) (AVFrame**)> fGuard (&frame, av_frame_free);
    std::unique_ptr<AVPacket*, void (*) (AVPacket**)> pGuard (&packet, av_packet_free);

    // Moves every packet that is ready from the encoder to the file. EAGAIN means the encoder
    // wants more input and EOF that it is fully flushed, so both end the loop as success. The
    // muxer takes over the packet's data, which leaves the packet free for reuse.
    auto drain = [&]() -> bool {
        for (;;)
        {
            const auto r = avcodec_receive_packet (c, packet);

            if (r == AVERROR (EAGAIN) || r == AVERROR_EOF)
                return true;

            if (r < 0)
                return false;

            av_packet_rescale_ts (packet, c->time_base, st->time_base);
            packet->stream_index = st->index;

            if (av_interleaved_write_frame (oc, packet) < 0)
                return false;
        }
    };

    // Encoders that accept any frame length report 0. With 1024, a signal of 10000 samples makes
    // nine full frames and a last one of 784.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 4096;
    const bool planar = av_sample_fmt_is_planar (c->sample_fmt) != 0;

    for (int at = 0; at < signal.getNumSamples(); at += frameSize)
    {
        const int n = std::min (frameSize, signal.getNumSamples() - at);
        // The encoder may still hold the previous buffer, so each pass drops its reference and
        // gets a new one. This also resets the frame's fields, so they are all set again.
        av_frame_unref (frame);
        frame->nb_samples = n;
        frame->format = c->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy (&frame->ch_layout, &c->ch_layout);

        if (av_frame_get_buffer (frame, 0) < 0)
            return "no frame buffer";

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                // Integer samples wrap rather than clip, so full-scale peaks are clipped here.
                const float v = std::clamp (signal.getSample (ch, at + i), -1.0f, 1.0f);
                // Planar formats keep a plane per channel, interleaved ones share plane 0. In
                // stereo, sample 3 of channel 1 is index 3 of plane 1, or index 3 * 2 + 1 = 7 of
                // plane 0.
                const auto index = (size_t) (planar ? i : i * channels + ch);
                auto* data = frame->extended_data[planar ? ch : 0];

                if (c->sample_fmt == AV_SAMPLE_FMT_FLTP || c->sample_fmt == AV_SAMPLE_FMT_FLT)
                    reinterpret_cast<float*> (data)[index] = v;
                else if (c->sample_fmt == AV_SAMPLE_FMT_S16P || c->sample_fmt == AV_SAMPLE_FMT_S16)
                    reinterpret_cast<int16_t*> (data)[index] = (int16_t) std::lround (v * 32767.0f);
                else if (c->sample_fmt == AV_SAMPLE_FMT_S32P || c->sample_fmt == AV_SAMPLE_FMT_S32)
                    reinterpret_cast<int32_t*> (data)[index] = (int32_t) std::lround ((double) v * 2147483647.0);
                else
                    return "unexpected sample format";
            }

        frame->pts = at;

        if (avcodec_send_frame (c, frame) < 0 || ! drain())
            return "encoding failed";
    }

    // A null frame starts the flush. The packets the encoder held back must be written before the
    // trailer closes the file.
    if (avcodec_send_frame (c, nullptr) < 0 || ! drain() || av_write_trailer (oc) < 0)
        return "finishing failed";

    return {};
}

} // namespace tc::test
