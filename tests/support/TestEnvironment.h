#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace tc::test
{

/** Points HOME and XDG_CONFIG_HOME at one temporary folder for the whole test process,
    before the settings store is first made, and removes it at exit. Returns the folder. */
inline juce::File temporaryHome()
{
    struct Home
    {
        juce::TemporaryFile dir { "tactora-home" };
        Home()
        {
            dir.getFile().createDirectory();
            const auto path = dir.getFile().getFullPathName();
            ::setenv ("HOME", path.toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", (path + "/config").toRawUTF8(), 1);
        }
        ~Home() { dir.getFile().deleteRecursively(); }
    };
    static Home home;
    return home.dir.getFile();
}

/** Sets an environment variable (nullptr: unsets it) for as long as it lives, then puts
    back what was there. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const char* value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            before = old;
        set (value);
    }
    ~ScopedVariable() { set (before ? before->c_str() : nullptr); }
    ScopedVariable (const ScopedVariable&) = delete;
    ScopedVariable& operator= (const ScopedVariable&) = delete;

    void set (const char* value) { value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name); }

private:
    const char* name;
    std::optional<std::string> before;
};

/** Runs the message loop on this thread until `done` holds or `timeoutMs` passes; returns `done()`. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

} // namespace tc::test
