#pragma once

#include "support/Grids.h"
#include "ui/playback/Player.h"

#include <cmath>
#include <memory>
#include <vector>

/* The player pulled by hand, as the audio device would pull it: music from a buffer in
   memory (no read-ahead, no resampling, so every sample is known), blocks of a fixed size. */
namespace tc::test
{

struct PlayerRig
{
    /** Music of `seconds` on two channels, every sample `level`. */
    PlayerRig (double deviceRate, int blockSize, double seconds, float level = 0.0f)
        : rate (deviceRate), block (blockSize), music (2, (int) (seconds * deviceRate)), out (2, blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (music.getWritePointer (ch), level, music.getNumSamples());
        source = std::make_unique<juce::MemoryAudioSource> (music, false, false);
        player.prepareToPlay (block, rate);
        player.transport.setSource (source.get());
    }

    ~PlayerRig() { player.transport.setSource (nullptr); }

    /** The next block, as the device thread would ask for it. */
    void pullBlock()
    {
        juce::AudioSourceChannelInfo info (&out, 0, block);
        player.getNextAudioBlock (info);
    }

    /** Channel 0 of the next `samples` samples (a whole number of blocks, rounded up);
        channel 1 must match it. */
    std::vector<float> pull (int samples)
    {
        std::vector<float> got;
        while ((int) got.size() < samples)
        {
            pullBlock();
            for (int i = 0; i < block; ++i)
            {
                got.push_back (out.getSample (0, i));
                stereoMatches = stereoMatches && out.getSample (1, i) == out.getSample (0, i);
            }
        }
        return got;
    }

    double rate;
    int block;
    juce::AudioBuffer<float> music;
    juce::AudioBuffer<float> out;
    std::unique_ptr<juce::MemoryAudioSource> source;
    Player player;
    bool stereoMatches = true;
};

} // namespace tc::test
