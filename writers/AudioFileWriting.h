#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace tc::writers::detail
{

/** Whether a writer may put its file at `target`: nothing is there, or a regular file (or
    a link to one) is. A folder, a device or a FIFO is never replaced. */
bool replaceable (const juce::File& target);

/** A hidden temporary file beside a target, named after it with this process's id and a
    short random tag, fitted to the file system however long the target's name is.
    Deleted when destroyed unless it has replaced the target. Making one first removes the
    temporaries that runs killed before they could clean up left for the same target
    (those whose process no longer exists). */
class TempBeside
{
public:
    /** `extension` (with its dot) replaces the target's; empty keeps it. */
    explicit TempBeside (const juce::File& target, const juce::String& extension = {});
    ~TempBeside();

    TempBeside (const TempBeside&) = delete;
    TempBeside& operator= (const TempBeside&) = delete;

    const juce::File& getFile() const noexcept { return file; }

    /** Atomically renames the temporary over the target; false when that fails or the
        target is not replaceable. */
    bool replaceTarget();

private:
    juce::File target, file;
};

/** A writer on a fresh output stream to `file`, or null when the stream cannot be opened
    or the format refuses the settings. The writer owns the stream. */
std::unique_ptr<juce::AudioFormatWriter> openWriter (juce::AudioFormat& format, const juce::File& file, double sampleRate,
                                                     int channels, int bits, const juce::StringPairArray& metadata = {});

/** Closes the writer (which completes the header) and checks that the file reads back
    through the format registry with exactly `frames` frames of the given layout and that
    its size holds them all, so a short write or a lost header never replaces a target. */
bool closeAndVerify (std::unique_ptr<juce::AudioFormatWriter>& writer, const juce::File& file, int64_t frames,
                     int channels, int bits);

} // namespace tc::writers::detail
