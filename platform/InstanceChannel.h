#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace tc::platform
{

struct InstanceChannelOptions
{
    /** Where the channel's private folder goes. Empty: $XDG_RUNTIME_DIR when it is an
        absolute folder of this user's, else /tmp (as "tactora-<uid>"). Tests name their own. */
    juce::File runtimeFolder;
    /** A second launch's whole exchange: connecting, sending, waiting for the answer. */
    int sendTimeoutMs = 5000;
    /** How long the listener gives one peer to deliver its whole message and take the
        answer. Peers are served side by side, so a silent one delays no other; when many
        wait at once, a newcomer takes the place of the one that has waited longest. */
    int peerTimeoutMs = 1000;
    /** The largest encoded argument list taken, in bytes, and the most arguments. */
    int maxMessageBytes = 256 * 1024;
    int maxArguments = 4096;
};

/** The hand-over between launches of the application, one user's at a time. The first
    launch listens; a later launch hands it its argument list and exits once the first has
    taken it.

    The channel is a local socket in a folder only this user can enter (mode 0700), made
    when missing and refused when it exists with any other owner or mode. Each side checks
    that the other runs as the same user. Arguments travel as a list of length-prefixed
    UTF-8 texts, never as one line to split. A listener holds a lock beside the socket for
    as long as it lives, so a socket left by an instance that ended is known for stale and
    replaced. Messages are bounded in size (maxMessageBytes, maxArguments) and in time
    (peerTimeoutMs on the listener's side, sendTimeoutMs on the sender's), and peers that
    dawdle never keep another out: the listener serves them side by side.

    Failures are juce::Result texts for the log, not for the user: the caller carries on
    without the channel. */
class InstanceChannel
{
public:
    using Options = InstanceChannelOptions;

    /** Called on the listener's thread with each received list; returns whether it took
        the list, and the sender hears the answer. The expected use posts the list to the
        message thread (`return juce::MessageManager::callAsync (...)`): it must return
        quickly, since the next peer waits for it, and never wait for the thread that calls
        stop(). An exception counts as a refusal. */
    using Receiver = std::function<bool (const juce::StringArray& arguments)>;

    explicit InstanceChannel (Options options = {});
    /** Stops listening (see stop). */
    ~InstanceChannel();

    InstanceChannel (const InstanceChannel&) = delete;
    InstanceChannel& operator= (const InstanceChannel&) = delete;

    /** Hands `arguments` to the listening instance and waits, at most sendTimeoutMs, for its
        answer. ok: the running instance took them, and the caller may exit with 0. Fails
        when nobody listens (no socket, or a stale one), the listener isn't this user's or
        refused the list, the list is too large, or the time ran out. Blocks; any thread. */
    static juce::Result sendToRunning (const juce::StringArray& arguments, const Options& options = {});

    /** Makes this the listening instance: prepares the private folder, replaces a stale
        socket, and from then on hands each received list to `receiver` on a thread of its
        own until stop(). Fails, starting nothing, when another instance already listens
        (the caller may then send to it), when the folder isn't private, or when the socket
        can't be made. Call from the thread that owns this object. */
    juce::Result listen (Receiver receiver);

    /** Ends listening and removes the socket. The listener's thread sees the request at
        once, also while it waits for a peer's message, so this returns as soon as a
        running receiver call has returned; no thread is ever killed. Safe without listen,
        and twice. Call from the thread that owns this object. */
    void stop();

    bool isListening() const noexcept;

    /** The listening socket's path; empty when not listening. */
    juce::File socketFile() const;

private:
    class Listener;
    Options options;
    std::unique_ptr<Listener> listener;
};

namespace detail
{
/** The channel's folder for these options; not made or checked here. */
juce::File channelFolder (const InstanceChannelOptions& options);

/** Makes `folder` when it is missing (mode 0700), then checks it: a folder (not a link to
    one), owned by this user, mode exactly 0700. A folder that exists is never changed;
    anything else fails with the reason. */
juce::Result privateFolder (const juce::File& folder);

/** The list as the channel carries it: a 32-bit big-endian count, then per argument a
    32-bit big-endian byte length and its UTF-8 bytes. */
juce::MemoryBlock encodeArguments (const juce::StringArray& arguments);

/** The list back; nullopt for anything malformed: short or trailing bytes, more than
    `maxArguments`, a length past the end, bytes that are not strict UTF-8, or a NUL. */
std::optional<juce::StringArray> decodeArguments (const void* data, size_t size, int maxArguments);
} // namespace detail

} // namespace tc::platform
