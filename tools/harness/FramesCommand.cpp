// frames FILE: the beat model's logits of an audio file as JSON.
#include "Arguments.h"
#include "Command.h"
#include "Json.h"

#include "analysis/audio/AudioFormats.h"
#include "analysis/model/BeatModel.h"

#include <cstdio>
#include <iostream>

namespace
{
// Mixes the whole file down to one channel at its own sample rate, which is handed back for the
// model; no resampling happens here. On failure mono may be partly filled, so callers must go by
// the return value.
bool readMono (const juce::File& file, std::vector<float>& mono, double& rate, std::string& error)
{
    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName().toStdString();
        return false;
    }
    rate = reader->sampleRate;
    const auto channels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    mono.assign ((size_t) std::max<juce::int64> (length, 0), 0.0f);
    // Reading in blocks keeps only the mono mix in memory at full length, not every channel.
    juce::AudioBuffer<float> block (std::max (channels, 1), 65536);
    for (juce::int64 pos = 0; pos < length; pos += block.getNumSamples())
    {
        // The last block is usually shorter: 150000 samples are read as 65536, 65536 and 18928,
        // which keeps the writes inside mono.
        const int n = (int) std::min<juce::int64> (block.getNumSamples(), length - pos);
        if (! reader->read (&block, 0, n, pos, true, true))
        {
            error = "read failed";
            return false;
        }
        // Each channel is divided by the channel count before it is added, so stereo samples 0.8
        // and 0.4 give 0.6 and the mix can't exceed the loudest channel.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                mono[(size_t) (pos + i)] += block.getSample (c, i) / (float) channels;
    }
    return true;
}

const tc::harness::Register reg ("frames", "FILE", [] (const std::vector<std::string>& args) {
    if (args.size() != 1)
    {
        std::fprintf (stderr, "usage: frames FILE\n");
        return 2;
    }
    std::vector<float> mono;
    double rate = 0;
    std::string error;
    if (! readMono (tc::harness::fileArgument (args[0]), mono, rate, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    // Asked for only once the audio has been read, so an unreadable file is reported without
    // touching the model.
    auto& model = tc::sharedModel();
    if (! model.loaded())
    {
        std::fprintf (stderr, "model: %s\n", model.error().c_str());
        return 1;
    }
    const auto frames = model.run (mono, rate, nullptr, &error);
    // An empty beat list is what counts as failure here; error supplies just the wording.
    if (frames.beat.empty())
    {
        std::fprintf (stderr, "model run failed: %s\n", error.c_str());
        return 1;
    }
    using namespace tc::harness;
    std::cout << "{\"file\":" << quoted (args[0]) << ",\"fps\":50,\"beat\":" << numberArray (frames.beat)
              << ",\"downbeat\":" << numberArray (frames.downbeat) << "}\n";
    return 0;
});
} // namespace
