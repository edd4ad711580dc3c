#include "analysis/audio/HeaderCheck.h"

#include "analysis/audio/AudioFormats.h"
#include "analysis/audio/HiddenChunks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

namespace
{
constexpr int kFrames = 1000;

struct Wav
{
    bool rf64 = false;
    int format = 1; // 1 PCM, 3 float
    int channels = 2;
    int bits = 16;
    juce::int64 riffSize = 0; // RF64's ds64 sizes; 0: the true ones
    juce::int64 dataSize = 0;
    std::optional<std::pair<const char*, juce::uint32>> extraChunk; // before the data: its id and stated size
    bool extensible = false; // a WAVE_FORMAT_EXTENSIBLE fmt chunk for PCM with no channel mask
    const char* xml = nullptr; // an iXML chunk after the format
};

// A WAV (or RF64) file of silent frames, with what its header says set by hand.
juce::MemoryBlock wav (const Wav& w)
{
    const int frameBytes = w.channels * std::max (1, (w.bits + 7) / 8);
    const juce::int64 data = (juce::int64) kFrames * frameBytes;
    juce::MemoryOutputStream out;
    out.write (w.rf64 ? "RF64" : "RIFF", 4);
    const int xmlBytes = w.xml != nullptr ? 8 + (int) (std::strlen (w.xml) + 1) / 2 * 2 : 0;
    out.writeInt (w.rf64 ? -1 : (int) (4 + 24 + (w.extensible ? 24 : 0) + xmlBytes + 8 + data + (w.extraChunk ? 8 : 0)));
    out.write ("WAVE", 4);
    if (w.rf64)
    {
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 (w.riffSize != 0 ? w.riffSize : 4 + 36 + 24 + 8 + data);
        out.writeInt64 (w.dataSize != 0 ? w.dataSize : data);
        out.writeInt64 (kFrames);
        out.writeInt (0);
    }
    out.write ("fmt ", 4);
    out.writeInt (w.extensible ? 40 : 16);
    out.writeShort ((short) w.format);
    out.writeShort ((short) w.channels);
    out.writeInt (44100);
    out.writeInt (44100 * frameBytes);
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) w.bits);
    if (w.extensible)
    {
        const unsigned char pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.writeShort (22);
        out.writeShort ((short) w.bits);
        out.writeInt (0);
        out.write (pcm, 16);
    }
    if (w.xml != nullptr)
    {
        const auto size = (int) std::strlen (w.xml);
        out.write ("iXML", 4);
        out.writeInt (size);
        out.write (w.xml, (size_t) size);
        if (size % 2 != 0)
            out.writeByte (0);
    }
    if (w.extraChunk)
    {
        out.write (w.extraChunk->first, 4);
        out.writeInt ((int) w.extraChunk->second);
    }
    out.write ("data", 4);
    out.writeInt (w.rf64 ? -1 : (int) data);
    out.writeRepeatedByte (0, (size_t) data);
    return out.getMemoryBlock();
}

// An AIFF file of silent frames, optionally with an instrument chunk claiming `instSize`
// bytes, a comment chunk of 4 bytes claiming `comments` comments, and a category chunk
// holding `category`.
juce::MemoryBlock aiff (int bits, std::optional<juce::uint32> instSize = std::nullopt, int comments = -1,
                        const char* category = nullptr)
{
    const int frameBytes = 2 * std::max (1, (bits + 7) / 8);
    const int data = kFrames * frameBytes;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 26 + 16 + data + (instSize ? 8 : 0));
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (2);
    out.writeIntBigEndian (kFrames);
    out.writeShortBigEndian ((short) bits);
    const unsigned char rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, 10);
    if (instSize)
    {
        out.write ("INST", 4);
        out.writeIntBigEndian ((int) *instSize);
    }
    if (category != nullptr)
    {
        out.write ("cate", 4);
        out.writeIntBigEndian (4 + (int) std::strlen (category));
        out.writeIntBigEndian (0);
        out.write (category, std::strlen (category));
    }
    if (comments >= 0)
    {
        out.write ("COMT", 4);
        out.writeIntBigEndian (4);
        out.writeShortBigEndian ((short) comments);
        out.writeShortBigEndian (0);
    }
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + data);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, (size_t) data);
    return out.getMemoryBlock();
}
} // namespace

// Headers JUCE's readers would misread (twice the length, garbage, uninitialised samples)
// or choke on (allocations of gigabytes, sizes that overflow when added up): no reader,
// which callers report as "Tactora can't read this file."
TEST (HeaderCheck, LyingOrUnsupportedHeadersGiveNoReader)
{
    tc::test::TempFolder temp;
    struct Case
    {
        const char* what;
        const char* extension;
        juce::MemoryBlock bytes;
        bool reads;
    };
    const Case cases[] = {
        { "16-bit PCM", ".wav", wav ({}), true },
        { "24-bit PCM", ".wav", wav ({ .bits = 24 }), true },
        { "32-bit float", ".wav", wav ({ .format = 3, .bits = 32 }), true },
        { "7-bit samples", ".wav", wav ({ .bits = 7 }), false },
        { "12-bit samples", ".wav", wav ({ .bits = 12 }), false },
        { "float tagged 16 bits", ".wav", wav ({ .format = 3, .bits = 16 }), false },
        { "64-bit float", ".wav", wav ({ .format = 3, .bits = 64 }), false },
        { "Ogg Vorbis inside", ".wav", wav ({ .format = 0x674f }), false },
        // JUCE would build a channel layout of 200 channels, past its enumeration of them.
        { "200 channels", ".wav", wav ({ .format = 0xfffe, .channels = 200, .extensible = true }), false },
        { "64 channels", ".wav", wav ({ .format = 0xfffe, .channels = 64, .extensible = true }), true },
        { "RF64", ".wav", wav ({ .rf64 = true }), true },
        { "RF64 data of 2^63 - 1 bytes", ".wav", wav ({ .rf64 = true, .dataSize = std::numeric_limits<juce::int64>::max() }), false },
        { "RF64 data of a negative size", ".wav", wav ({ .rf64 = true, .dataSize = std::numeric_limits<juce::int64>::min() }), false },
        { "RF64 of 2^63 - 1 bytes", ".wav", wav ({ .rf64 = true, .riffSize = std::numeric_limits<juce::int64>::max() }), false },
        { "a bext chunk of 4 GB", ".wav", wav ({ .extraChunk = std::make_pair ("bext", 0xfffffff0u) }), false },
        { "a cue chunk of 2 GB", ".wav", wav ({ .extraChunk = std::make_pair ("cue ", 0x7ffffff0u) }), false },
        // JUCE's XML parser reads past the end of text that isn't UTF-8, and of an entity
        // cut short: the reader never sees these chunks, and the audio still reads.
        { "an iXML chunk that isn't UTF-8", ".wav", wav ({ .xml = "<BWFXML>\xae\xae\xae" }), true },
        { "an iXML chunk ending in an entity", ".wav", wav ({ .xml = "<BWFXML><A>&#x" }), true },
        { "an iXML chunk of UTF-8", ".wav", wav ({ .xml = "<BWFXML><NOTE>caf\xc3\xa9</NOTE></BWFXML>" }), true },
        { "16-bit AIFF", ".aiff", aiff (16), true },
        { "7-bit AIFF", ".aiff", aiff (7), false },
        { "an AIFF instrument chunk of 2 GB", ".aiff", aiff (16, 0x7ffffff0u), false },
        // A few bytes that would make JUCE build 200,000 metadata entries.
        { "65535 comments in 4 bytes", ".aiff", aiff (16, std::nullopt, 65535), false },
        { "no comments in 4 bytes", ".aiff", aiff (16, std::nullopt, 0), true },
        // JUCE's parser of categories reads a tag's letters past the chunk's end: the
        // reader never sees the chunk, and the audio still reads.
        { "a category chunk", ".aiff", aiff (16, std::nullopt, -1, "Rock/Blues"), true },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.file (juce::String (c.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789") + c.extension);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        std::unique_ptr<juce::AudioFormatReader> r (tc::formats().createReaderFor (file));
        EXPECT_EQ (r != nullptr, c.reads) << c.what;
        if (r != nullptr)
        {
            EXPECT_EQ (r->lengthInSamples, kFrames) << c.what;
            juce::AudioBuffer<float> b ((int) r->numChannels, kFrames);
            EXPECT_TRUE (r->read (&b, 0, kFrames, 0, true, true)) << c.what;
        }
    }
}

TEST (HeaderCheck, XmlChunksAreHiddenFromTheReader)
{
    const auto bytes = wav ({ .xml = "<BWFXML><A>&#x" });
    juce::MemoryInputStream in (bytes, false);
    std::vector<juce::int64> hidden;
    ASSERT_TRUE (tc::detail::wavHeaderSafe (in, &hidden));
    ASSERT_EQ (hidden.size(), 1u);

    tc::HiddenChunks masked (in, hidden);
    juce::MemoryBlock seen;
    masked.readIntoMemoryBlock (seen);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (seen.getData()) + hidden[0], 4), "JUNK");
    EXPECT_EQ (std::memcmp (seen.getData(), bytes.getData(), (size_t) hidden[0]), 0);
}

TEST (HeaderCheck, TheStreamIsLeftWhereItWas)
{
    for (const auto& bytes : { wav ({}), wav ({ .bits = 7 }), aiff (16, 0x7ffffff0u) })
    {
        juce::MemoryInputStream in (bytes, false);
        in.setPosition (0);
        tc::detail::wavHeaderSafe (in);
        EXPECT_EQ (in.getPosition(), 0);
        tc::detail::aiffHeaderSafe (in);
        EXPECT_EQ (in.getPosition(), 0);
    }
    EXPECT_TRUE (tc::detail::sampleFormatSupported (24, false));
    EXPECT_FALSE (tc::detail::sampleFormatSupported (24, true));
}
