#include "ui/main/AnalysisJob.h"

#include "analysis/audio/SharedReader.h"
#include "platform/RegularFile.h"
#include "text/Translations.h"
#include "ui/wave/WaveBands.h"

namespace tc
{

// Defined here, where WaveBands.h is included: the header only declares WaveBands, and unique_ptr
// needs the complete type to delete it.
AnalysisResult::AnalysisResult() = default;
AnalysisResult::~AnalysisResult() = default;
AnalysisResult::AnalysisResult (AnalysisResult&&) noexcept = default;
AnalysisResult& AnalysisResult::operator= (AnalysisResult&&) noexcept = default;

bool isUsable (const Analysis& analysis)
{
    return analysis.error.isEmpty() && analysis.grid.beats.size() >= 2;
}

AnalysisResult analyseForWindow (const juce::File& file, const AnalysisProgress& progress,
                                 const std::function<bool()>& keepGoing)
{
    AnalysisResult result;
    result.bands = std::make_unique<WaveBands>();

    // Opening a FIFO or a device blocks until someone writes, and no stop request could
    // reach a read that never returns.
    if (! platform::isRegularFile (file))
    {
        result.analysis = std::make_unique<Analysis>();
        result.analysis->file = file;
        result.analysis->error = tr ("Tactora can't read this file.");
        return result;
    }

    std::unique_ptr<juce::AudioFormatReader> reader;
    result.analysis = std::make_unique<Analysis> (analyse (file, progress, &reader));
    auto& a = *result.analysis;
    if (! isUsable (a))
        return result;

    const auto stopped = [&] {
        a.error = tr ("Cancelled");
        result.bands = std::make_unique<WaveBands>();
        result.reader.reset();
        result.snapReader.reset();
        return std::move (result);
    };

    if (! keepGoing() || ! result.bands->build (a.mono, monoRateFor (a.sampleRate), [&] (double) { return keepGoing(); }))
        return stopped();
    if (! keepGoing())
        return stopped();

    // The analysis's reader plays and snaps: the file is opened once. One gone meanwhile
    // could not be saved or sent.
    if (reader == nullptr || ! platform::isRegularFile (file))
    {
        a.error = tr ("Tactora can't read this file.");
        result.bands = std::make_unique<WaveBands>();
        return result;
    }
    auto readers = shareReader (std::move (reader), 2);
    result.reader = std::move (readers[0]);
    result.snapReader = std::move (readers[1]);
    return result;
}

} // namespace tc
