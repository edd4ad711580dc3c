/*
 * Turns a mono signal into beat and downbeat logits, one pair per 20 ms frame, through an ONNX
 * Runtime session. The constructor fetches the runtime's function table, opens the session and
 * checks its tensors; when a step fails, the reason goes to Impl::error and the session stays
 * null, which run answers with empty frames. run resamples the signal, makes the log-mel
 * spectrogram, feeds it to the session chunk by chunk and keeps the inner rows of each chunk. Its
 * buffers are local, so concurrent calls share just the session.
 */
#include "analysis/model/BeatModel.h"

#include "analysis/model/LogMel.h"
#include "analysis/model/ModelChunks.h"
#include "analysis/audio/Resampler.h"

// The headers are older than the library; the function table is fetched by hand so a
// library that cannot serve them is an error, not a null pointer.
#define ORT_API_MANUAL_INIT
#include <onnxruntime_cxx_api.h>
#include <onnxruntime_session_options_config_keys.h>

#include "platform/Cores.h"

#include <algorithm>
#include <array>
#include <new>

namespace tc
{
namespace
{
constexpr const char* modelName = "beat_this_final0.onnx";
constexpr const char* inputName = "spect";
constexpr std::array<const char*, 2> outputNames { "beat", "downbeat" };
// Fills the output frames before the chunks write theirs. As a logit it lies so far below zero
// that a frame left at it reads as no beat.
constexpr float unset = -1000.0f;

// Returns an empty string once the table is there, else why it is not.
const std::string& ortApiProblem()
{
    static const std::string problem = [] () -> std::string {
        const OrtApiBase* base = OrtGetApiBase();
        const OrtApi* api = base != nullptr ? base->GetApi (ORT_API_VERSION) : nullptr;
        if (api == nullptr)
            return "ONNX Runtime " + std::string (base != nullptr ? base->GetVersionString() : "?")
                   + " does not provide API version " + std::to_string (ORT_API_VERSION);
        // Must come before the first use of an Ort:: object: with manual initialisation the C++
        // wrappers call through a table that is null until here.
        Ort::InitApi (api);
        return {};
    }();
    return problem;
}

bool isFloatTensor (const Ort::TypeInfo& info)
{
    // The order matters: the element type is asked for only once the value is known to be a
    // tensor, since sequences and maps have no tensor info.
    return info.GetONNXType() == ONNX_TYPE_TENSOR
           && info.GetTensorTypeAndShapeInfo().GetElementType() == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
}

// A model must name its tensors as the front end expects; checked once at load so every
// run can index the outputs safely.
std::string checkTensorNames (Ort::Session& session)
{
    Ort::AllocatorWithDefaultOptions allocator;
    bool haveInput = false;
    for (size_t i = 0; i < session.GetInputCount(); ++i)
        if (std::string (session.GetInputNameAllocated (i, allocator).get()) == inputName)
            haveInput = isFloatTensor (session.GetInputTypeInfo (i));

    // The file may list its outputs in another order, because run asks for them by name and gets
    // them back in the order of outputNames.
    std::array<bool, 2> haveOutput {};
    for (size_t i = 0; i < session.GetOutputCount(); ++i)
    {
        const std::string name = session.GetOutputNameAllocated (i, allocator).get();
        for (size_t o = 0; o < outputNames.size(); ++o)
            if (name == outputNames[o])
                haveOutput[o] = isFloatTensor (session.GetOutputTypeInfo (i));
    }

    if (! haveInput || ! haveOutput[0] || ! haveOutput[1])
        return "the model file has no float input \"spect\" and float outputs \"beat\" and \"downbeat\"";
    return {};
}
} // namespace

int detail::intraOpThreads()
{
    // The machine's cores overcount for a process pinned to a few of them (taskset, a
    // container): their threads would share those few and wait on each other.
    const int physical = std::max (1, juce::SystemStats::getNumPhysicalCpus());
    // With 16 physical cores and 4 usable ones this gives 4; with 16 usable ones the cap makes it
    // 8.
    return juce::jlimit (1, 8, std::min (physical, platform::usableCores()));
}

struct BeatModel::Impl
{
    std::unique_ptr<Ort::Env> env;
    std::unique_ptr<Ort::Session> session;
    std::string error;

    ~Impl()
    {
        // The session was created on the environment, so it has to go first.
        error.clear();
        session.reset();
        env.reset();
    }
};

juce::File modelFile()
{
    const auto exeDir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const juce::File candidates[] = {
        exeDir.getParentDirectory().getChildFile ("Resources").getChildFile (modelName),
        exeDir.getChildFile (modelName),
        juce::File (TACTORA_MODEL_FALLBACK_DIR).getChildFile (modelName),
    };
    for (const auto& f : candidates)
        if (f.existsAsFile())
            return f;
    return {};
}

BeatModel::BeatModel (const std::string& modelPath) : impl (std::make_unique<Impl>())
{
    if (const auto& problem = ortApiProblem(); ! problem.empty())
    {
        impl->error = problem;
        return;
    }

    try
    {
        impl->env = std::make_unique<Ort::Env> (ORT_LOGGING_LEVEL_WARNING, "Tactora");
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads (detail::intraOpThreads());
        options.SetInterOpNumThreads (1);
        // A spinning pool keeps its threads busy between runs and, on a process pinned to
        // fewer cores, takes them from the one doing the work.
        options.AddConfigEntry (kOrtSessionOptionsConfigAllowIntraOpSpinning, "0");
        options.AddConfigEntry (kOrtSessionOptionsConfigAllowInterOpSpinning, "0");
        options.SetGraphOptimizationLevel (GraphOptimizationLevel::ORT_ENABLE_ALL);
        auto session = std::make_unique<Ort::Session> (*impl->env, modelPath.c_str(), options);
        // The session is still a local here, so returning on a mismatch destroys it and leaves
        // impl->session null; loaded() then reports false without further cleanup.
        if (auto problem = checkTensorNames (*session); ! problem.empty())
        {
            impl->error = problem;
            return;
        }
        impl->session = std::move (session);
    }
    catch (const std::exception& e)
    {
        impl->session.reset();
        impl->error = e.what();
    }
}

BeatModel::~BeatModel() = default;

bool BeatModel::loaded() const noexcept { return impl->session != nullptr; }

const std::string& BeatModel::error() const noexcept { return impl->error; }

Frames BeatModel::run (const std::vector<float>& mono, double sampleRate,
                       const std::function<bool (double)>& progress, std::string* failure,
                       const std::function<bool()>& shouldStop) const
{
    if (impl->session == nullptr || mono.empty())
        return {};

    try
    {
        std::vector<float> spec;
        int64_t f = 0;
        {
            // Only the spectrogram outlives this block; the resampled signal goes at once.
            // The front end takes seconds on a long track: it asks for a stop as it goes.
            bool stopped = false;
            // Remembers a stop once given, so later calls return true without asking shouldStop
            // again, and the code below can tell a stopped front end from one that finished.
            const auto stopHere = [&] { return stopped = stopped || (shouldStop && shouldStop()); };
            const auto x = resampleWithStop (mono.data(), (int) std::min<size_t> (mono.size(), (size_t) INT_MAX),
                                             sampleRate, detail::modelRate, stopHere);
            if (! stopped)
                spec = detail::logMelSpectrogram (x, stopHere);
            // A stop inside logMelSpectrogram leaves spec empty; going on would copy rows out of
            // an empty vector.
            if (stopped)
                return {};
            f = detail::frameCount ((int64_t) x.size());
        }

        Frames out;
        out.beat.assign ((size_t) f, unset);
        out.downbeat.assign ((size_t) f, unset);

        const auto starts = detail::chunkStarts (f);
        const auto memory = Ort::MemoryInfo::CreateCpu (OrtArenaAllocator, OrtMemTypeDefault);
        std::vector<float> rows;
        size_t done = 0;

        // Chunks run from last to first, so where two overlap the earlier one in the track writes
        // last and wins. That happens at the end of a long track, where the last start is moved
        // back to end with the file.
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        {
            const int64_t s = *it;
            const int64_t t = detail::chunkRows (s, f);
            // Zeroes the rows again for each chunk, so padding holds nothing of the previous one.
            // A zero row is also what the spectrogram gives for digital silence, log (1 + 0).
            rows.assign ((size_t) t * detail::melBands, 0.0f);

            const int64_t from = std::max<int64_t> (s, 0), to = std::min<int64_t> (s + detail::chunkFrames, f);
            // For the first chunk s is -6: spectrogram rows 0 up to 1494 land at row 6 onwards,
            // behind six rows of padding. Later chunks have no front padding.
            const int64_t front = std::max<int64_t> (-s, 0);
            if (to > from)
                std::copy (spec.begin() + from * detail::melBands, spec.begin() + to * detail::melBands,
                           rows.begin() + front * detail::melBands);

            const std::array<int64_t, 3> shape { 1, t, detail::melBands };
            // The tensor wraps the memory of rows without copying it, so rows must stay unchanged
            // until Run returns.
            auto input = Ort::Value::CreateTensor<float> (memory, rows.data(), rows.size(), shape.data(), shape.size());
            auto outputs = impl->session->Run (Ort::RunOptions { nullptr }, &inputName, &input, 1,
                                               outputNames.data(), outputNames.size());

            // The loop below reads t floats from each output through a bare pointer, so a model
            // with another output length must be turned away here.
            for (auto& o : outputs)
            {
                const auto info = o.GetTensorTypeAndShapeInfo();
                if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT || (int64_t) info.GetElementCount() != t)
                    throw std::runtime_error ("the model gave " + std::to_string (info.GetElementCount())
                                              + " values for " + std::to_string (t) + " frames");
            }

            if (t > 2 * detail::chunkBorder)
            {
                const float* beat = outputs[0].GetTensorData<float>();
                const float* downbeat = outputs[1].GetTensorData<float>();
                // Drops the rows at both edges, where the model lacks context on one side. The
                // chunk at -6 yields frames 0 to 1487 and the next, at 1482, starts with frame
                // 1488, so full steps join without a gap.
                for (int64_t i = detail::chunkBorder; i < t - detail::chunkBorder; ++i)
                {
                    const int64_t frame = s + i;
                    // Padding rows can still fall in the kept range and stand for frames outside
                    // the track.
                    if (frame < 0 || frame >= f)
                        continue;
                    out.beat[(size_t) frame] = beat[i];
                    out.downbeat[(size_t) frame] = downbeat[i];
                }
            }

            ++done;
            // A stop discards the chunks already done and leaves *failure untouched, which is how
            // a caller tells it from an error.
            if (progress && ! progress ((double) done / (double) starts.size()))
                return {};
        }
        return out;
    }
    catch (const std::bad_alloc&)
    {
        if (failure != nullptr)
            *failure = "not enough memory";
    }
    catch (const std::exception& e)
    {
        if (failure != nullptr)
            *failure = e.what();
    }
    return {};
}

BeatModel& sharedModel()
{
    // The static is built once even when several threads arrive together; the others wait while
    // the first loads the model.
    static BeatModel model (modelFile().getFullPathName().toStdString());
    return model;
}

} // namespace tc
