#include "writers/PlayableFile.h"

#include "analysis/audio/AudioFormats.h"
#include "platform/RegularFile.h"
#include "text/Translations.h"
#include "writers/AudioFileWriting.h"
#include "writers/ExportNaming.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace tc
{
namespace
{
constexpr int blockSize = 65536;
constexpr int copyBits = 24;
const char* const sourceKey = "ICMT"; // the RIFF INFO comment of the copy

// Two tracks with one name, length and rate are still different audio, so the copy says
// which source bytes it was made from. FNV-1a is plenty for telling files apart.
juce::String sourceTag (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    uint64_t h = 1469598103934665603ull;
    juce::HeapBlock<uint8_t> buffer (blockSize);
    for (;;)
    {
        const int n = in.read (buffer.get(), blockSize);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
            h = (h ^ buffer[i]) * 1099511628211ull;
    }
    return "Tactora copy of " + juce::String::toHexString ((juce::int64) h) + " " + juce::String (file.getSize());
}

// Hashing reads the whole source: a send or save of the same unchanged file reuses the tag
// it got before in this run. Path, size and modification time stand for "unchanged".
juce::String rememberedSourceTag (const juce::File& file)
{
    using Key = std::tuple<juce::String, juce::int64, juce::int64>;
    static std::mutex guard;
    static std::map<Key, juce::String> tags;

    const Key key { file.getFullPathName(), file.getSize(), file.getLastModificationTime().toMilliseconds() };
    {
        const std::lock_guard<std::mutex> g (guard);
        if (const auto found = tags.find (key); found != tags.end())
            return found->second;
    }
    auto tag = sourceTag (file);
    if (tag.isNotEmpty())
    {
        const std::lock_guard<std::mutex> g (guard);
        tags[key] = tag;
    }
    return tag;
}

// Copies into one folder are serialised: otherwise two threads could both find a name
// free and the later rename would put one track's audio under the other's name.
std::shared_ptr<std::mutex> folderLock (const juce::File& folder)
{
    static std::mutex guard;
    static std::map<juce::String, std::shared_ptr<std::mutex>> locks;
    const std::lock_guard<std::mutex> g (guard);
    auto& lock = locks[folder.getFullPathName()];
    if (lock == nullptr)
        lock = std::make_shared<std::mutex>();
    return lock;
}

bool reusable (const juce::File& candidate, const juce::AudioFormatReader& source, const juce::String& tag)
{
    std::unique_ptr<juce::AudioFormatReader> r (formats().createReaderFor (candidate));
    return r != nullptr && r->lengthInSamples == source.lengthInSamples
           && std::abs (r->sampleRate - source.sampleRate) < 0.5 && r->metadataValues[sourceKey] == tag;
}

enum class CopyEnd
{
    written,
    readFailed,
    writeFailed,
    cancelled
};

CopyEnd writeCopy (juce::AudioFormatReader& source, const juce::File& temp, const juce::String& tag,
                   const std::function<bool (double)>& progress)
{
    const int channels = juce::jlimit (1, 2, (int) source.numChannels);
    juce::StringPairArray metadata;
    metadata.set (sourceKey, tag);

    juce::WavAudioFormat wav;
    auto writer = writers::detail::openWriter (wav, temp, source.sampleRate, channels, copyBits, metadata);
    if (writer == nullptr)
        return CopyEnd::writeFailed;

    juce::AudioBuffer<float> buffer (channels, blockSize);
    const auto length = source.lengthInSamples;
    for (juce::int64 p = 0; p < length; p += blockSize)
    {
        const int n = (int) std::min<juce::int64> (blockSize, length - p);
        if (! source.read (&buffer, 0, n, p, true, true))
            return CopyEnd::readFailed;
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return CopyEnd::writeFailed;
        if (progress && ! progress ((double) (p + n) / (double) length))
            return CopyEnd::cancelled;
    }
    return writers::detail::closeAndVerify (writer, temp, length, channels, copyBits) ? CopyEnd::written
                                                                                     : CopyEnd::writeFailed;
}
} // namespace

juce::File playableFile (const Analysis& analysis, const juce::File& folder, juce::String& error,
                        const std::function<bool (double)>& progress)
{
    const auto& file = analysis.file;
    // Live gets the track itself, which must be there: a missing file is no success.
    if (! analysis.needsWav)
    {
        if (platform::isRegularFile (file))
            return file;
        error = tr ("Can't read %1", file.getFileName());
        return {};
    }

    folder.createDirectory();

    std::unique_ptr<juce::AudioFormatReader> source (formats().createReaderFor (file));
    const auto tag = source != nullptr ? rememberedSourceTag (file) : juce::String();
    if (source == nullptr || tag.isEmpty())
    {
        error = tr ("Can't read %1", file.getFileName());
        return {};
    }

    const auto lock = folderLock (folder);
    const std::lock_guard<std::mutex> held (*lock);

    const auto stem = file.getFileNameWithoutExtension();
    juce::File target;
    for (int n = 1; n <= 999 && target == juce::File(); ++n)
    {
        const auto candidate = folder.getChildFile (fittedFileName (stem, n == 1 ? juce::String (".wav")
                                                                               : " (" + juce::String (n) + ").wav"));
        // A name taken by anything, a folder or a FIFO too, is passed over: only a copy of
        // ours is reused, and nothing is replaced.
        if (! candidate.exists())
            target = candidate;
        else if (reusable (candidate, *source, tag))
            return candidate;
    }
    if (target == juce::File())
    {
        error = tr ("Can't write %1", folder.getFullPathName());
        return {};
    }

    writers::detail::TempBeside temp (target);
    auto end = writeCopy (*source, temp.getFile(), tag, progress);
    if (end == CopyEnd::written && ! temp.replaceTarget())
        end = CopyEnd::writeFailed;
    switch (end)
    {
        case CopyEnd::written: return target;
        case CopyEnd::readFailed: error = tr ("Can't read %1", file.getFileName()); break;
        case CopyEnd::writeFailed: error = tr ("Can't write %1", target.getFullPathName()); break;
        case CopyEnd::cancelled: error = tr ("Cancelled"); break;
    }
    return {};
}

} // namespace tc
