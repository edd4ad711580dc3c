#include "writers/AudioFileWriting.h"

#include "analysis/audio/AudioFormats.h"
#include "writers/ExportNaming.h"

#include <filesystem>
#include <random>

namespace tc::writers::detail
{

TempBeside::TempBeside (const juce::File& t, const juce::String& extension) : target (t)
{
    std::random_device random;
    const auto tag = juce::String::toHexString ((juce::int64) (((uint64_t) random() << 32) | random()));
    const auto ext = extension.isNotEmpty() ? extension : target.getFileExtension();
    file = target.getSiblingFile (fittedFileName ("." + target.getFileNameWithoutExtension(), "~" + tag + ext));
}

TempBeside::~TempBeside()
{
    if (file != juce::File())
        file.deleteFile();
}

bool TempBeside::replaceTarget()
{
    std::error_code ec;
    std::filesystem::rename (file.getFullPathName().toStdString(), target.getFullPathName().toStdString(), ec);
    if (ec)
        return false;
    file = juce::File();
    return true;
}

std::unique_ptr<juce::AudioFormatWriter> openWriter (juce::AudioFormat& format, const juce::File& file, double sampleRate,
                                                     int channels, int bits, const juce::StringPairArray& metadata)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
    if (stream->failedToOpen() || stream->getStatus().failed())
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, metadata, 0));
    if (writer != nullptr)
        stream.release();
    return writer;
}

bool closeAndVerify (std::unique_ptr<juce::AudioFormatWriter>& writer, const juce::File& file, int64_t frames,
                     int channels, int bits)
{
    if (writer == nullptr)
        return false;
    const double rate = writer->getSampleRate();
    writer.reset();

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
        return false;

    const auto dataBytes = frames * channels * (bits / 8);
    return reader->lengthInSamples == frames && (int) reader->numChannels == channels
           && (int) reader->bitsPerSample == bits && std::abs (reader->sampleRate - rate) < 0.5
           && file.getSize() >= dataBytes;
}

} // namespace tc::writers::detail
