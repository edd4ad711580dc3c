#include "analysis/AudioFormats.h"

namespace tc
{
namespace
{
struct Manager : juce::AudioFormatManager
{
    Manager() { registerBasicFormats(); }
};
} // namespace

juce::AudioFormatManager& formats()
{
    static Manager manager;
    return manager;
}

} // namespace tc
