#include "platform/Opener.h"

#include "text/Translations.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tc::platform
{
namespace
{
constexpr int maxAddressLength = 8192;

std::mutex openerLock;
juce::String openerForTesting; // guarded by openerLock

juce::String openerProgram()
{
    const std::lock_guard<std::mutex> lock (openerLock);
    return openerForTesting.isNotEmpty() ? openerForTesting : juce::String ("xdg-open");
}

struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ready = false;

    SpawnSetup()
    {
        if (posix_spawn_file_actions_init (&actions) != 0)
            return;
        if (posix_spawnattr_init (&attributes) != 0)
        {
            posix_spawn_file_actions_destroy (&actions);
            return;
        }
        // The opener (often a browser it starts in turn) gets a fresh session, no terminal
        // streams of ours, the default SIGPIPE back (we ignore it, and exec would keep
        // that) and no blocked signals.
        sigset_t defaults, none;
        sigemptyset (&defaults);
        sigaddset (&defaults, SIGPIPE);
        sigemptyset (&none);
        ready = posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0
             && posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0) == 0
             && posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0) == 0
             && posix_spawnattr_setsigdefault (&attributes, &defaults) == 0
             && posix_spawnattr_setsigmask (&attributes, &none) == 0
             && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID) == 0;
    }

    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
    }

    SpawnSetup (const SpawnSetup&) = delete;
    SpawnSetup& operator= (const SpawnSetup&) = delete;
};

// The argument goes to the program as one argv entry: no shell ever sees it. posix_spawnp
// reports a program that can't be found or run, unlike a fork whose exec fails later.
bool startOpener (const juce::String& argument)
{
    SpawnSetup setup;
    if (! setup.ready)
        return false;
    auto program = openerProgram().toStdString();
    auto arg = argument.toStdString();
    char* argv[] = { program.data(), arg.data(), nullptr };
    pid_t pid = 0;
    if (posix_spawnp (&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0)
        return false;
    // Reaped elsewhere so it never lingers as a zombie, however long it runs. Without a
    // thread to spare it stays one until we exit: the opener has started all the same.
    try
    {
        std::thread ([pid] {
            int status = 0;
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }).detach();
    }
    catch (const std::system_error&)
    {
    }
    return true;
}

bool isPlainHttps (const juce::String& address)
{
    if (address.length() > maxAddressLength || ! address.startsWith ("https://"))
        return false;
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || (*p >= 0x7f && *p < 0xa0) || *p == 0x2028 || *p == 0x2029)
            return false;
    const auto afterScheme = address.substring (8);
    return afterScheme.isNotEmpty() && ! afterScheme.startsWithChar ('/');
}
} // namespace

juce::Result openAddress (const juce::String& address)
{
    if (! isPlainHttps (address))
        return juce::Result::fail (tr ("This address cannot be opened: %1", address));
    if (! startOpener (address))
        return juce::Result::fail (tr ("Could not start xdg-open to open %1", address));
    return juce::Result::ok();
}

juce::Result revealFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || ! file.exists())
        return juce::Result::fail (tr ("Can't show %1: it isn't there any more.", path));
    // xdg-open on a file would open it in its program; its folder is what shows it.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    if (! startOpener (folder.getFullPathName()))
        return juce::Result::fail (tr ("Could not start xdg-open to open %1", folder.getFullPathName()));
    return juce::Result::ok();
}

namespace detail
{
void setOpenerForTesting (const juce::String& program)
{
    const std::lock_guard<std::mutex> lock (openerLock);
    openerForTesting = program;
}
} // namespace detail

} // namespace tc::platform
