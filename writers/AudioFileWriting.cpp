/*
 * Builds an audio file beside its destination and moves it into place once it has read back
 * correctly. Callers are expected to make a TempBeside, write through openWriter to its getFile,
 * call closeAndVerify and only then replaceTarget; nothing here enforces that order. Leaving
 * before the rename lets the TempBeside destructor delete the partial file. The constructor
 * composes the temporary's name and removeLeftovers parses it, so the two must change together.
 */
#include "writers/AudioFileWriting.h"

#include "analysis/audio/AudioFormats.h"
#include "platform/RunningProcess.h"
#include "writers/ExportNaming.h"

#include <filesystem>
#include <random>
#include <string>

namespace tc::writers::detail
{
namespace
{
constexpr int pidDigits = 8;
constexpr int tagDigits = 16;

juce::String hex (uint64_t value, int digits)
{
    return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', digits);
}

bool isHex (const std::string& text)
{
    return ! text.empty() && text.find_first_not_of ("0123456789abcdef") == std::string::npos;
}

/** What every temporary for this target and extension starts with: "." and the (fitted)
    target name, then "~". */
juce::String temporaryPrefix (const juce::File& target, const juce::String& ext)
{
    // Zeros hold the place of the id and tag, so the name is cut far enough to fit the real ones.
    // For Song.wav the prefix is ".Song~" in every process, which lets a later run find the file.
    const auto suffix = "~" + juce::String::repeatedString ("0", pidDigits) + "-"
                        + juce::String::repeatedString ("0", tagDigits) + ext;
    const auto fitted = fittedFileName ("." + target.getFileNameWithoutExtension(), suffix);
    return fitted.dropLastCharacters (suffix.length()) + "~";
}

// A killed run can't delete its temporary; the next one to the same target does, once the
// process named in it is gone. The folder is listed with std::filesystem: JUCE's listing
// overruns its strings on names that aren't UTF-8, and folders hold such names.
void removeLeftovers (const juce::File& target, const juce::String& prefix, const juce::String& ext)
{
    const auto head = prefix.toStdString(), tail = ext.toStdString();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (target.getParentDirectory().getFullPathName().toStdString(), ec))
    {
        const auto name = entry.path().filename().string();
        // The length test comes first: it keeps the tail offset from wrapping below zero and stops
        // head and tail from matching the same characters.
        if (name.size() <= head.size() + tail.size() || name.compare (0, head.size(), head) != 0
            || name.compare (name.size() - tail.size(), tail.size(), tail) != 0 || ! entry.is_regular_file (ec))
            continue;
        const auto rest = name.substr (head.size(), name.size() - head.size() - tail.size());
        // The hex checks must precede stoul, which throws on text it can't parse. Names of another
        // form are left alone.
        if (rest.size() == pidDigits + 1 + tagDigits && rest[pidDigits] == '-'
            && isHex (rest.substr (0, pidDigits)) && isHex (rest.substr (pidDigits + 1))
            && ! platform::processRunning ((int) std::stoul (rest.substr (0, pidDigits), nullptr, 16)))
            std::filesystem::remove (entry.path(), ec);
    }
}
} // namespace

bool replaceable (const juce::File& target)
{
    // status follows links. An error other than "not found" gives neither accepted type, so a path
    // that can't be examined is refused.
    std::error_code ec;
    const auto type = std::filesystem::status (target.getFullPathName().toStdString(), ec).type();
    return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular;
}

TempBeside::TempBeside (const juce::File& t, const juce::String& extension) : target (t)
{
    std::random_device random;
    const auto ext = extension.isNotEmpty() ? extension : target.getFileExtension();
    const auto prefix = temporaryPrefix (target, ext);
    removeLeftovers (target, prefix, ext);
    const auto tag = hex (((uint64_t) random() << 32) | random(), tagDigits);
    file = target.getSiblingFile (prefix + hex ((uint64_t) platform::currentProcessId(), pidDigits) + "-" + tag + ext);
}

TempBeside::~TempBeside()
{
    if (file != juce::File())
        file.deleteFile();
}

bool TempBeside::replaceTarget()
{
    if (! replaceable (target))
        return false;
    std::error_code ec;
    std::filesystem::rename (file.getFullPathName().toStdString(), target.getFullPathName().toStdString(), ec);
    if (ec)
        return false;
    // The empty path tells the destructor that nothing is left to delete.
    file = juce::File();
    return true;
}

std::unique_ptr<juce::AudioFormatWriter> openWriter (juce::AudioFormat& format, const juce::File& file, double sampleRate,
                                                     int channels, int bits, const juce::StringPairArray& metadata)
{
    // FileOutputStream appends to an existing file, so the path must be unused for the output to
    // start at byte 0.
    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
    if (stream->failedToOpen() || stream->getStatus().failed())
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, metadata, 0));
    // The writer now owns the stream and would free it a second time. Without a writer, the
    // unique_ptr still closes it.
    if (writer != nullptr)
        stream.release();
    return writer;
}

bool closeAndVerify (std::unique_ptr<juce::AudioFormatWriter>& writer, const juce::File& file, int64_t frames,
                     int channels, int bits)
{
    if (writer == nullptr)
        return false;
    // Read before the reset, which destroys the writer; the header is complete only after that.
    const double rate = writer->getSampleRate();
    writer.reset();

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
        return false;

    // For 44100 stereo frames at 24 bits this is 44100 * 2 * 3 = 264600 bytes. The header comes on
    // top, hence "at least" below. The rate has a tolerance because a WAV header stores whole
    // hertz.
    const auto dataBytes = frames * channels * (bits / 8);
    return reader->lengthInSamples == frames && (int) reader->numChannels == channels
           && (int) reader->bitsPerSample == bits && std::abs (reader->sampleRate - rate) < 0.5
           && file.getSize() >= dataBytes;
}

} // namespace tc::writers::detail
