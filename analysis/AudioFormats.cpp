/*
 * Builds the program's list of audio formats: the first call of formats() constructs the static
 * Manager, which fills itself through registerFormats, and later calls return the same object.
 */
#include "analysis/AudioFormats.h"

#include "analysis/OpusAudioFormat.h"

namespace tc
{
namespace detail
{
void registerFormats (juce::AudioFormatManager& manager,
                      const SystemAudioFormat::ExtensionQuery& systemExtensions)
{
    // The manager owns the formats it is given. Order matters where two accept the same file: the
    // system decoder gets its try before the MP3 reader.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    manager.registerFormat (new OpusAudioFormat(), false);
    manager.registerFormat (new SystemAudioFormat (systemExtensions), false);
    manager.registerFormat (new juce::MP3AudioFormat(), false);
}
} // namespace detail

namespace
{
struct Manager final : juce::AudioFormatManager
{
    Manager() { detail::registerFormats (*this, SystemAudioFormat::queryExtensions); }

    // clearFormats deletes from the last registered to the first.
    ~Manager() { clearFormats(); }
};
} // namespace

juce::AudioFormatManager& formats()
{
    static Manager manager;
    return manager;
}

} // namespace tc
