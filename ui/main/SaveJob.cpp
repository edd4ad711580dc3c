/*
 * Checks whether a track can be saved as a Live Set and then writes it, all on the calling thread.
 * saveSet works in a fixed order: saveProblem, the playable audio, the clip made from that audio,
 * then the set; the first step to fail ends it with its text. setOptions fills the options that
 * saveSet passes on to the clip and the writer.
 */
#include "ui/main/SaveJob.h"

#include "analysis/Analysis.h"
#include "platform/RegularFile.h"
#include "text/Translations.h"
#include "ui/main/SaveFlow.h"
#include "writers/LiveSetWriter.h"
#include "writers/MainClip.h"
#include "writers/PlayableFile.h"

namespace tc::saveflow
{
namespace
{
constexpr double speechTempo = 124.0;

// Whether a file can be made in an existing folder, tried for real: permissions, a
// read-only or immutable folder and a full file system all answer, for root too.
bool canCreateIn (const juce::File& folder)
{
    // An unused name is picked, so neither the create nor the delete touches a file that was
    // already there.
    const auto probe = folder.getNonexistentChildFile (".tactora-probe", ".tmp", false);
    const bool made = probe.create().wasOk();
    probe.deleteFile();
    return made;
}

// A folder we may create files in; a missing one counts when its parent is such a folder.
bool writableFolder (const juce::File& folder)
{
    // An existing path that is a file, not a folder, answers false without a probe.
    if (folder.exists())
        return folder.isDirectory() && canCreateIn (folder);
    // Climbs until something exists; a root is its own parent, which ends the recursion.
    const auto parent = folder.getParentDirectory();
    return parent != folder && writableFolder (parent);
}
} // namespace

juce::String saveProblem (const Analysis& analysis, const juce::File& set)
{
    if (analysis.error.isNotEmpty() || analysis.grid.beats.size() < 2)
        return tr ("Nothing to export.");
    if (! platform::isRegularFile (analysis.file))
        return tr ("Can't read %1", analysis.file.getFileName());

    // The set's own folder must exist already, while the audio folder below may still be missing.
    const auto folder = set.getParentDirectory();
    if (! folder.isDirectory() || ! canCreateIn (folder) || (set.exists() && ! platform::isRegularFile (set)))
        return tr ("Can't write %1", set.getFullPathName());
    if (const auto audio = audioFolder (set); analysis.needsWav && ! writableFolder (audio))
        return tr ("Can't write %1", audio.getFullPathName());
    return {};
}

SetOptions setOptions (const Analysis& analysis, MarkerSpacing spacing, int meter, bool clipStartsOnTheOne)
{
    SetOptions o;
    o.tempo = analysis.grid.kind == Grid::speech ? speechTempo : analysis.grid.tempo;
    o.gapBars = -1;
    o.markerSpacing = spacing;
    o.zovoMode = 4;
    o.meter = meter;
    o.startOnTheOne = clipStartsOnTheOne;
    return o;
}

juce::Result saveSet (const Analysis& analysis, const juce::File& set, const SetOptions& options,
                      const std::function<bool (double)>& progress)
{
    if (const auto problem = saveProblem (analysis, set); problem.isNotEmpty())
        return juce::Result::fail (problem);

    juce::String error;
    // An empty File signals failure; the text may be empty too, hence the fallback.
    const auto audio = playableFile (analysis, audioFolder (set), error, progress);
    if (audio == juce::File())
        return juce::Result::fail (error.isNotEmpty() ? error : juce::String ("Unknown Error"));

    // The clip and the set get the same tempo from the options, so the two agree.
    auto clip = mainClip (analysis, audio, options.zovoMode, options.markerSpacing, options.tempo);
    // Set after mainClip because only the finished clip tells whether it is warped.
    clip.startOnTheOne = options.startOnTheOne && clip.warped;
    return writeLiveSet (set, { clip }, options.tempo, options.gapBars, options.meter);
}

} // namespace tc::saveflow
