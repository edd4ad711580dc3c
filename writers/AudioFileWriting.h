#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace tc::writers::detail
{

/** A hidden temporary file beside a target, with a short random name that fits the file
    system however long the target's name is. Deleted when destroyed unless it has
    replaced the target. */
class TempBeside
{
public:
    /** `extension` (with its dot) replaces the target's; empty keeps it. */
    explicit TempBeside (const juce::File& target, const juce::String& extension = {});
    ~TempBeside();

    TempBeside (const TempBeside&) = delete;
    TempBeside& operator= (const TempBeside&) = delete;

    const juce::File& getFile() const noexcept { return file; }

    /** Atomically renames the temporary over the target; false when that fails. */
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
