#include "batch/AudioFiles.h"

#include "analysis/audio/AudioFormats.h"
#include "batch/Item.h"
#include "batch/NaturalOrder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>

namespace tc::batch
{
namespace
{
struct Found
{
    juce::File file;
    juce::StringArray parts; // the path below the walked folder, one name per level
};

bool knownExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension.length() > 1 && formats().findFormatForFileExtension (extension) != nullptr;
}

std::filesystem::path fsPath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

// A folder is entered unless it is one of the folders being walked above it, whatever
// path (a link, a bind mount) leads there: that is what makes a loop end.
bool isAncestor (const juce::File& folder, const std::vector<std::filesystem::path>& ancestors)
{
    const auto p = fsPath (folder);
    for (const auto& a : ancestors)
    {
        std::error_code ec;
        if (std::filesystem::equivalent (p, a, ec))
            return true;
    }
    return false;
}

class Walk
{
public:
    Walk (const std::function<bool()>& stop) : shouldStop (stop) {}

    // False when told to stop.
    bool folder (const juce::File& dir)
    {
        ancestors.push_back (fsPath (dir));
        const auto options = juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles;
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", options))
        {
            if (shouldStop && shouldStop())
                return false;
            const auto& f = entry.getFile();
            const auto name = f.getFileName();
            if (name.startsWithChar ('.'))
                continue;
            if (entry.isDirectory())
            {
                if (isAncestor (f, ancestors))
                    continue;
                parts.add (name);
                const bool goOn = folder (f);
                parts.remove (parts.size() - 1);
                if (! goOn)
                    return false;
            }
            else if (isAudioFile (f))
            {
                found.push_back ({ f, parts });
                found.back().parts.add (name);
            }
        }
        ancestors.pop_back();
        return true;
    }

    std::vector<Found> found;

private:
    const std::function<bool()>& shouldStop;
    std::vector<std::filesystem::path> ancestors;
    juce::StringArray parts;
};

bool folderOrder (const Found& a, const Found& b)
{
    const int n = std::min (a.parts.size(), b.parts.size());
    for (int i = 0; i < n; ++i)
        if (const int r = compareNames (a.parts[i], b.parts[i]); r != 0)
            return r < 0;
    if (a.parts.size() != b.parts.size())
        return a.parts.size() < b.parts.size();
    // Equal under the name order (say, two names differing only in case): the exact path
    // decides, so the order never depends on the directory's listing.
    return a.file.getFullPathName() < b.file.getFullPathName();
}
} // namespace

bool isAudioFile (const juce::File& file)
{
    return ! file.getFileName().startsWithChar ('.') && knownExtension (file) && file.existsAsFile();
}

bool wantsDrop (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        const juce::File f (path);
        if (f.isDirectory() || knownExtension (f))
            return true;
    }
    return false;
}

std::vector<juce::File> audioFiles (const juce::StringArray& paths, int& leftOut, const std::function<bool()>& shouldStop)
{
    leftOut = 0;
    std::vector<juce::File> all;
    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File f (path);
        if (f.isDirectory())
        {
            Walk walk (shouldStop);
            if (! walk.folder (f))
                return {};
            std::sort (walk.found.begin(), walk.found.end(), folderOrder);
            for (auto& found : walk.found)
                all.push_back (std::move (found.file));
        }
        else if (isAudioFile (f))
            all.push_back (f);
    }

    std::vector<juce::File> result;
    std::unordered_set<std::string> seen;
    for (auto& f : all)
        if (seen.insert (f.getFullPathName().toStdString()).second)
            result.push_back (std::move (f));

    if (result.size() > (size_t) maxTracks)
    {
        leftOut = (int) result.size() - maxTracks;
        result.resize ((size_t) maxTracks);
    }
    return result;
}

struct Gathering::State
{
    std::atomic<bool> gone { false };
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

namespace
{
// A walk looks at `gone` before every entry, so this is only ever reached by a file system
// that stops answering; the walk then runs on with nothing left to post to.
constexpr auto walkEndWait = std::chrono::seconds (10);
} // namespace

Gathering::Gathering() : state (std::make_shared<State>()) {}

Gathering::~Gathering()
{
    state->gone = true;
    std::unique_lock<std::mutex> lock (state->mutex);
    state->ended.wait_for (lock, walkEndWait, [this] { return state->running == 0; });
}

int Gathering::running() const
{
    const std::lock_guard<std::mutex> lock (state->mutex);
    return state->running;
}

void Gathering::start (const juce::StringArray& paths, std::function<void (std::vector<juce::File>, int)> done)
{
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        ++state->running;
    }
    const bool launched = juce::Thread::launch ([s = state, paths, done = std::move (done)]() mutable {
        int leftOut = 0;
        auto files = audioFiles (paths, leftOut, [&s] { return s->gone.load(); });
        if (! s->gone)
            juce::MessageManager::callAsync ([s, files = std::move (files), leftOut, done = std::move (done)] {
                // The owner sets `gone` on the message thread before it goes, so this is safe.
                if (! s->gone)
                    done (files, leftOut);
            });
        const std::lock_guard<std::mutex> lock (s->mutex);
        --s->running;
        s->ended.notify_all();
    });
    if (! launched)
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        --state->running;
    }
}

} // namespace tc::batch
