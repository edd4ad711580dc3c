#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace tc::batch
{

/** A file the batch takes: its name doesn't begin with ".", the audio format registry
    claims its extension (case ignored), and it exists as a file. Nothing is opened. */
bool isAudioFile (const juce::File& file);

/** Whether a drag of these absolute paths is worth taking: some path is an existing folder
    or has an extension the registry claims. */
bool wantsDrop (const juce::StringArray& paths);

/** The audio files of dropped or chosen paths, in batch order, at most 1000.

    Paths are taken in order. A folder is walked whole (hidden entries skipped, symbolic
    links followed but never into a folder that is already being walked above them, so a
    link loop ends) and its audio files join as one block in folder order: relative path
    components compared by compareNames, a leading part first, names equal under it by
    their exact path. Any other path joins when it is an audio file. Then exact duplicates
    (byte for byte, case counting) go, the first staying, and the list is cut at 1000.
    `leftOut` is always written: how many were cut.

    `shouldStop` (may be empty) is asked before every folder entry; once it answers true the
    walk ends and the result is empty with `leftOut` 0, so a caller whose window has gone
    posts nothing. Any thread; reads only the file system and the format registry. */
std::vector<juce::File> audioFiles (const juce::StringArray& paths, int& leftOut,
                                    const std::function<bool()>& shouldStop = {});

/** Gathers audio files for an owner on the message thread (the batch window, the main
    window), each gathering on a short-lived thread of its own. Destroying it stops every
    walk at its next entry and waits for them, so no walk outlives its owner and no result
    arrives after it. */
class Gathering
{
public:
    Gathering();
    ~Gathering();

    /** Starts gathering `paths` (audioFiles) and returns at once. `done` runs on the message
        thread with the files and the count left out at 1000, unless this has gone by then. */
    void start (const juce::StringArray& paths, std::function<void (std::vector<juce::File>, int leftOut)> done);

    /** Walks still running. */
    int running() const;

    struct State;

private:
    std::shared_ptr<State> state;

    Gathering (const Gathering&) = delete;
    Gathering& operator= (const Gathering&) = delete;
};

} // namespace tc::batch
