#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tc::audioexport
{

/** A streaming time stretcher for the audio export: every process call turns a varying
    number of input frames into exactly the requested number of output frames, keeping the
    pitch. Input frame x that lies inputLatency() frames behind the end of what was fed
    comes out outputLatency() frames after the end of the last output block.
    Not thread-safe; one per thread. Hides the stretching library. */
class Stretcher
{
public:
    Stretcher (int channels, double sampleRate);
    ~Stretcher();

    Stretcher (const Stretcher&) = delete;
    Stretcher& operator= (const Stretcher&) = delete;

    /** Empty when the stretcher is usable, else why not (untranslated, for logs). */
    const juce::String& error() const noexcept { return failure; }

    int blockLength() const noexcept { return block; }
    int interval() const noexcept { return hop; }
    int inputLatency() const noexcept;
    int outputLatency() const noexcept;

    /** How far ahead of a block, in output frames, the rate given to process() should be
        measured: the engine applies a new rate this much after the block it is given with. */
    int rateLead() const noexcept { return lead; }

    /** Starts afresh from `count` frames of history ending at the next frame to be fed,
        at `rate` source frames per output frame. */
    void seek (const float* const* input, int count, double rate);

    /** Feeds nIn frames (may be 0) and writes exactly nOut frames to output, stretching at
        `rate` source frames per output frame: the exact rate of the tempo map over this
        block, not nIn / nOut, whose whole-frame rounding would make the rate flicker. */
    void process (const float* const* input, int nIn, float* const* output, int nOut, double rate);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    juce::String failure;
    int block = 0, hop = 0, lead = 0;
};

} // namespace tc::audioexport
