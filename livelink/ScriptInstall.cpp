/*
 * Finds the folder Ableton Live loads its scripts from and puts Tactora's own script there. The
 * lookup tries Live's Library.cfg files newest first and falls back to a folder beside the default
 * export folder; installing and the installed check both go through it, so they look in the same
 * place. An install builds a complete folder next to the existing one, first the carried files,
 * then what the user had, and swaps it in by renames. The existing install isn't touched until the
 * new folder is complete. Nothing is cached between calls.
 */
#include "livelink/ScriptInstall.h"

#include "services/Settings.h"
#include "text/Translations.h"

#include <algorithm>
#include <vector>

namespace tc::livelink
{
namespace
{
// Bounds what is loaded into memory from Library.cfg and from the carried __init__.py. A file of
// exactly this size is still read.
constexpr juce::int64 maxConfigBytes = 1048576;
constexpr int maxCarryDepth = 32;
const char* const installedName = "Tactora";
const char* const carriedName = "Tactora Remote Script";

juce::File musicFolder()
{
    return defaultExportFolder().getParentDirectory();
}

// A null parent gives null, so lookups can be nested and a level missing anywhere shows up in one
// check at the end. The first match wins, whatever the case of its tag.
const juce::XmlElement* childNamed (const juce::XmlElement* parent, const char* name)
{
    if (parent != nullptr)
        for (const auto* child : parent->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (name))
                return child;
    return nullptr;
}

// The User Library's name is joined to its parent folder, so it must not climb out of
// it or name a deeper folder.
bool onePathComponent (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsChar ('/') && name != "." && name != "..";
}

bool defaultCopy (const juce::File& from, const juce::File& to)
{
    return from.copyFileTo (to);
}

// Lists direct children only, hidden ones included, and finishes the list before the caller acts
// on it.
std::vector<juce::File> children (const juce::File& folder, int what, const juce::String& pattern = "*")
{
    std::vector<juce::File> found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, what))
        found.push_back (entry.getFile());
    return found;
}

// What the user keeps in the installed folder comes along into the new one. Links are
// carried as links, never followed, so a link to a parent can't loop.
bool carryOver (const juce::File& from, const juce::File& to, const detail::CopyFile& copy, int depth)
{
    // The link test comes first because isDirectory() looks through a link to what it points at.
    // The link's target is kept as written, so a relative link stays relative.
    if (from.isSymbolicLink())
        return juce::File::createSymbolicLink (to, from.getNativeLinkedTarget(), false);
    if (! from.isDirectory())
        return copy (from, to);
    // The top entry has depth 0, so folders at depths 0 to 32 are carried and one at 33 fails the
    // whole install instead of silently losing the user's files.
    if (depth > maxCarryDepth || to.createDirectory().failed())
        return false;
    for (const auto& child : children (from, juce::File::findFilesAndDirectories))
        if (! carryOver (child, to.getChildFile (child.getFileName()), copy, depth + 1))
            return false;
    return true;
}
} // namespace

juce::File remoteScriptsFolder()
{
    const auto preferences = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                 .getChildFile ("Library/Preferences/Ableton");
    std::vector<std::pair<juce::int64, juce::File>> candidates;
    if (preferences.isDirectory())
        for (const auto& version : children (preferences, juce::File::findDirectories, "Live *"))
        {
            const auto cfg = version.getChildFile ("Library.cfg");
            if (cfg.existsAsFile())
                candidates.emplace_back (cfg.getLastModificationTime().toMilliseconds(), cfg);
        }
    // Only the times are compared; configs with equal times keep the order they were listed in.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const auto& a, const auto& b) { return a.first > b.first; });

    for (const auto& [time, cfg] : candidates)
    {
        const auto folder = detail::scriptsFolderFromConfig (cfg);
        // A config that names no usable library doesn't end the search: the next older one is
        // tried.
        if (folder != juce::File())
            return folder;
    }
    return musicFolder().getChildFile ("Ableton/User Library/Remote Scripts");
}

juce::File bundledScript()
{
    const auto exeFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // In a macOS bundle the executable sits in Contents/MacOS, so the first candidate is under
    // Contents/Resources. A folder without "__init__.py" doesn't hide the second candidate.
    for (const auto& candidate : { exeFolder.getParentDirectory().getChildFile ("Resources").getChildFile (carriedName),
                                   exeFolder.getChildFile (carriedName) })
        if (candidate.getChildFile ("__init__.py").existsAsFile())
            return candidate;
    return {};
}

juce::Result installScript()
{
    return detail::installScriptInto (bundledScript(), remoteScriptsFolder(), defaultCopy);
}

bool scriptInstalled()
{
    // Tells presence only; afterHello compares the carried version with the one Live runs.
    return remoteScriptsFolder().getChildFile (installedName).getChildFile ("__init__.py").existsAsFile();
}

juce::String carriedVersion()
{
    const auto folder = bundledScript();
    if (folder == juce::File())
        return {};
    const auto init = folder.getChildFile ("__init__.py");
    if (! init.existsAsFile() || init.getSize() > maxConfigBytes)
        return {};
    return detail::versionFromText (init.loadFileAsString());
}

namespace detail
{
juce::String versionFromText (const juce::String& initPy)
{
    juce::StringArray lines;
    lines.addLines (initPy);
    // VERSION = "1.4" gives 1.4. An indented line, or one without the spaces around the equals
    // sign, is passed over.
    for (const auto& line : lines)
        if (line.startsWith ("VERSION = "))
            return line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
    return {};
}

juce::File scriptsFolderFromConfig (const juce::File& libraryCfg)
{
    if (! libraryCfg.existsAsFile() || libraryCfg.getSize() > maxConfigBytes)
        return {};
    const auto root = juce::XmlDocument::parse (libraryCfg);
    const auto* project = childNamed (childNamed (childNamed (root.get(), "ContentLibrary"), "UserLibrary"), "LibraryProject");
    const auto* path = childNamed (project, "ProjectPath");
    if (path == nullptr)
        return {};

    const auto* nameElement = childNamed (project, "ProjectName");
    // The default stands in only for a missing name; one that is present but empty is refused
    // below. A ProjectPath of "/a/b" without a name gives "/a/b/User Library/Remote Scripts".
    const auto name = nameElement != nullptr && nameElement->hasAttribute ("Value")
                          ? nameElement->getStringAttribute ("Value")
                          : juce::String ("User Library");
    const auto parent = path->getStringAttribute ("Value");
    if (! parent.startsWithChar ('/') || ! onePathComponent (name))
        return {};

    const auto library = juce::File (parent).getChildFile (name);
    // The library itself must exist, but "Remote Scripts" needn't: installScriptInto creates it.
    return library.isDirectory() ? library.getChildFile ("Remote Scripts") : juce::File();
}

juce::Result installScriptInto (const juce::File& source, const juce::File& scriptsFolder, const CopyFile& copy)
{
    if (source == juce::File() || ! source.getChildFile ("__init__.py").existsAsFile())
        return juce::Result::fail (tr ("The Live script is missing from Tactora."));

    const auto target = scriptsFolder.getChildFile (installedName);
    const auto cantCreate = juce::Result::fail (tr ("Can't create %1", target.getFullPathName()));
    const auto cantCopy = juce::Result::fail (tr ("Can't copy the script to %1", target.getFullPathName()));
    if (scriptsFolder.createDirectory().failed() || (target.exists() && ! target.isDirectory()))
        return cantCreate;

    // Being in the same parent as the target lets it take its place by a plain rename. If the name
    // is already in use, a number is added to it.
    const auto fresh = scriptsFolder.getNonexistentChildFile (".Tactora-new", "", false);
    if (fresh.createDirectory().failed())
        return cantCreate;
    // For failures once the new folder exists: it removes the partial copy before handing back the
    // result.
    const auto fail = [&fresh] (const juce::Result& r) {
        fresh.deleteRecursively();
        return r;
    };

    juce::StringArray carried;
    for (const auto& file : children (source, juce::File::findFiles, "*.py"))
    {
        if (! copy (file, fresh.getChildFile (file.getFileName())))
            return fail (cantCopy);
        // Remembers which names the new script supplies, so that the old files of those names
        // aren't carried over it below.
        carried.add (file.getFileName());
    }

    // On a first install there is nothing to keep or move aside, so one rename finishes it.
    if (! target.isDirectory())
        return fresh.moveFileTo (target) ? juce::Result::ok() : fail (cantCopy);

    for (const auto& kept : children (target, juce::File::findFilesAndDirectories))
        if (! carried.contains (kept.getFileName())
            && ! carryOver (kept, fresh.getChildFile (kept.getFileName()), copy, 0))
            return fail (cantCopy);

    const auto old = scriptsFolder.getNonexistentChildFile (".Tactora-old", "", false);
    // The old folder has to step aside first, since a rename can't replace a folder that still has
    // contents.
    if (! target.moveFileTo (old))
        return fail (cantCopy);
    if (! fresh.moveFileTo (target))
    {
        // The target name is vacant at this point, so the old folder is moved back under it before
        // the new one is discarded.
        old.moveFileTo (target);
        return fail (cantCopy);
    }
    old.deleteRecursively();
    return juce::Result::ok();
}
} // namespace detail

} // namespace tc::livelink
