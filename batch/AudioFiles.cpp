#include "batch/AudioFiles.h"

#include "analysis/audio/AudioFormats.h"
#include "batch/Item.h"
#include "batch/NaturalOrder.h"

#include <algorithm>
#include <filesystem>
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

} // namespace tc::batch
