#pragma once

#include "writers/ClipSpec.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tc::test
{

/** A clip of d seconds whose audio starts at beat S and ends at beat E: two markers at the
    file's ends, at 1000 Hz so the length is exact. */
inline ClipSpec clipFromTo (double S, double E, double d = 10.0)
{
    ClipSpec clip;
    clip.name = "clip";
    clip.sampleRate = 1000.0;
    clip.lengthInSamples = (int64_t) (d * 1000.0);
    clip.markerTimes = { 0.0, d };
    clip.markerBeats = { S, E };
    return clip;
}

/** The uncompressed text of a gzip-compressed block or file. */
inline juce::String gunzip (const void* data, size_t size)
{
    juce::GZIPDecompressorInputStream in (new juce::MemoryInputStream (data, size, false), true,
                                          juce::GZIPDecompressorInputStream::gzipFormat);
    return in.readEntireStreamAsString();
}

inline juce::String gunzip (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return gunzip (block.getData(), block.getSize());
}

inline juce::MemoryBlock gzip (const juce::String& text)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream z (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        z.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    return out.getMemoryBlock();
}

} // namespace tc::test
