#include "writers/Stretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tc::audioexport
{
namespace
{
using RB = RubberBand::RubberBandStretcher;

constexpr int maxFeed = 4096;
constexpr double minRatio = 1.0 / 8.0, maxRatio = 8.0;

// Output slack beyond the engine's own delay: the engine emits in hops, so an output
// block may be asked for before the hop that completes it has come out.
constexpr int slack = 1024;
} // namespace

struct Stretcher::Impl
{
    Impl (int ch, double sr)
        : channels (ch),
          engine ((size_t) std::lround (sr), (size_t) ch,
                  RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionThreadingNever | RB::OptionChannelsTogether)
    {
        engine.setMaxProcessSize (maxFeed);
        // The engine maps its input stream onto its output stream around this pivot: input
        // frame x comes out at pivot + (x - pivot) * ratio.
        pivot = (int) engine.getPreferredStartPad();
        lin = pivot;
        lout = (int) engine.getStartDelay() + slack;
        fifo.resize ((size_t) ch);
        scratch.assign ((size_t) ch, std::vector<float> (8192));
    }

    void feed (const float* const* input, int n)
    {
        std::vector<const float*> at ((size_t) channels);
        for (int done = 0; done < n;)
        {
            const int m = std::min (maxFeed, n - done);
            for (int c = 0; c < channels; ++c)
                at[(size_t) c] = input[c] + done;
            engine.process (at.data(), (size_t) m, false);
            done += m;
            drain();
        }
    }

    void drain()
    {
        std::vector<float*> out ((size_t) channels);
        for (int a; (a = engine.available()) > 0;)
        {
            const int m = std::min (a, (int) scratch[0].size());
            for (int c = 0; c < channels; ++c)
                out[(size_t) c] = scratch[(size_t) c].data();
            const auto got = (int) engine.retrieve (out.data(), (size_t) m);
            int skip = (int) std::min<int64_t> (toDiscard, got);
            toDiscard -= skip;
            for (int c = 0; c < channels; ++c)
                fifo[(size_t) c].insert (fifo[(size_t) c].end(), scratch[(size_t) c].begin() + skip,
                                         scratch[(size_t) c].begin() + got);
            if (got <= 0)
                break;
        }
    }

    // The engine drops its carried hop rounding whenever the ratio changes, so a ratio that
    // flickers from block to block (even in its last bits) stretches by its rounded hops and
    // the beats creep. Steady stretches must see one unchanging value.
    void setRatio (double r)
    {
        r = std::clamp (std::isfinite (r) ? r : 1.0, minRatio, maxRatio);
        if (std::abs (r - engine.getTimeRatio()) > 1e-9 * r)
            engine.setTimeRatio (r);
    }

    int channels;
    RB engine;
    int pivot = 0, lin = 0, lout = 0;
    int64_t toDiscard = 0;
    std::vector<std::vector<float>> fifo, scratch;
};

Stretcher::Stretcher (int channels, double sampleRate)
{
    block = (int) (0.12 * (double) (float) sampleRate);
    hop = (int) (0.03 * (double) (float) sampleRate);
    // Measured with click tracks across tempo changes: about 6.8 ms puts the clicks after a
    // change where they were before it.
    lead = (int) std::lround (0.0068 * sampleRate);
    try
    {
        impl = std::make_unique<Impl> (std::max (1, channels), sampleRate);
        if (impl->engine.getEngineVersion() != 3)
            failure = "the stretcher's R3 engine is not available";
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    catch (...)
    {
        failure = "the stretcher could not be made";
    }
    if (failure.isNotEmpty())
        impl.reset();
}

Stretcher::~Stretcher() = default;

int Stretcher::inputLatency() const noexcept { return impl != nullptr ? impl->lin : 0; }
int Stretcher::outputLatency() const noexcept { return impl != nullptr ? impl->lout : 0; }

void Stretcher::seek (const float* const* input, int count, double rate)
{
    if (impl == nullptr)
        return;
    auto& s = *impl;
    s.engine.reset();
    for (auto& f : s.fifo)
        f.clear();

    const double ratio = std::clamp (rate > 0.0 ? 1.0 / rate : 1.0, minRatio, maxRatio);
    s.setRatio (ratio);

    // The next frame handed out must be the output of the frame inputLatency() behind the
    // end of the history, moved back by outputLatency(): discard everything before it.
    const double head = s.pivot + ((double) count - s.lin - s.pivot) * ratio - s.lout;
    s.toDiscard = std::max<int64_t> (0, (int64_t) std::llround (head));
    s.feed (input, count);
}

void Stretcher::process (const float* const* input, int nIn, float* const* output, int nOut, double rate)
{
    if (impl == nullptr)
        return;
    auto& s = *impl;
    if (nIn > 0)
    {
        s.setRatio (rate > 0.0 ? 1.0 / rate : 1.0);
        s.feed (input, nIn);
    }

    const int have = (int) s.fifo[0].size();
    const int take = std::min (have, nOut);
    for (int c = 0; c < s.channels; ++c)
    {
        auto& f = s.fifo[(size_t) c];
        std::copy (f.begin(), f.begin() + take, output[c]);
        std::fill (output[c] + take, output[c] + nOut, 0.0f);
        f.erase (f.begin(), f.begin() + take);
    }
}

} // namespace tc::audioexport
