#pragma once

#include "analysis/tracking/Grid.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tc
{

/** Where the beat model file lies: the bundle's Resources folder beside the executable's
    folder, the executable's folder, then the build's model folder. An empty File when
    none holds "beat_this_final0.onnx". */
juce::File modelFile();

/** One inference session of the beat model. The ONNX Runtime types stay behind Impl.
    A failed load keeps a null session and its reason in error(); it is not retried. */
class BeatModel
{
public:
    explicit BeatModel (const std::string& modelPath);
    ~BeatModel();

    BeatModel (const BeatModel&) = delete;
    BeatModel& operator= (const BeatModel&) = delete;

    bool loaded() const noexcept;

    /** Why the model did not load; empty when it did. */
    const std::string& error() const noexcept;

    /** Beat and downbeat logits at 50 frames per second for a mono signal at any rate.
        progress receives the stage's fraction and returns false to stop. The frames are
        empty when the model did not load, the signal is empty, the caller stopped, or the
        runtime failed; in the last two cases *failure (when given) says why in English,
        and stays empty for a stop. shouldStop, when given, is asked every few
        milliseconds while the front end works through the whole track (before the first
        chunk reports progress); true stops like a false from progress. Safe to call from
        several threads at once. */
    Frames run (const std::vector<float>& mono, double sampleRate,
                const std::function<bool (double)>& progress,
                std::string* failure = nullptr,
                const std::function<bool()>& shouldStop = {}) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

/** The process-wide model, loaded from modelFile() on first use. */
BeatModel& sharedModel();

namespace detail
{
/** The session's intra-op thread count: the cores this process may use (its affinity),
    no more than the machine's physical cores, within 1 ... 8. Read once, when the model
    loads. */
int intraOpThreads();
} // namespace detail

} // namespace tc
