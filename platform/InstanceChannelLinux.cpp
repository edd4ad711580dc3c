/*
 * Passes a list of arguments from one process to another of the same user through a Unix socket in
 * a private folder. The listening side takes a file lock, replaces the socket and starts one
 * thread, which polls a stop pipe, the socket and the connected peers and gives each decoded list
 * to the receiver. The sending side works out the same folder, connects, writes one message and
 * waits for the one-byte answer, all under a single deadline. The sockets are non-blocking, so
 * waiting happens in poll, where a deadline can end it.
 */
#include "platform/InstanceChannel.h"

#include "text/LocaleFreeNumbers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// On the wire, a request is the magic "TCI1", the byte length of the encoded list (32-bit
// big-endian), then the list (see detail::encodeArguments). The answer is one byte: 'Y'
// when the listener took the list, 'N' when it refused it. Anything else, or nothing, is
// a refusal.

namespace tc::platform
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr char magic[4] = { 'T', 'C', 'I', '1' };
constexpr char taken = 'Y';
constexpr char refused = 'N';
// Four bytes of magic and four of length; the body starts at this offset.
constexpr int headerBytes = 8;
// Serves twice: as the queue length given to listen(), and as the most connections acceptAll()
// takes in one round.
constexpr int backlog = 16;
// Peers served at once; beyond this a newcomer replaces the one that has waited longest.
constexpr size_t maxPeers = 16;
// A listener that can't accept (out of descriptors) looks again after this pause instead
// of spinning.
constexpr int acceptRetryMs = 100;
// A sender whose connection the kernel turns away for a full backlog tries again after this.
constexpr int connectRetryMs = 20;

const char* const socketName = "instance";
const char* const lockName = "instance.lock";

// Reads errno, so call it straight after the failing call, before anything else can change it.
juce::String systemError (const juce::String& what)
{
    return what + ": " + juce::String (std::strerror (errno));
}

// Closes the descriptor it holds when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int descriptor) : fd (descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    // The other side is emptied before reset() runs, so even a move onto itself keeps the
    // descriptor open.
    Descriptor& operator= (Descriptor&& other) noexcept
    {
        reset (std::exchange (other.fd, -1));
        return *this;
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return fd; }
    bool valid() const noexcept { return fd >= 0; }
    // Closes the old descriptor before storing the new one, so passing in the number already held
    // would leave a closed descriptor here.
    void reset (int descriptor = -1) noexcept
    {
        if (fd >= 0)
            ::close (fd);
        fd = descriptor;
    }

private:
    int fd = -1;
};

// Gives a time-out for poll: 0 once the deadline has passed, and at most 2^30 ms, which fits an
// int. Fractions are cut off, so 7.6 ms left gives 7.
int remainingMs (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return (int) juce::jlimit<long long> (0, 1 << 30, left);
}

Clock::time_point after (int ms)
{
    return Clock::now() + std::chrono::milliseconds (juce::jmax (0, ms));
}

// Waits until `fd` is ready for `events`, the deadline passes, or `stopFd` (when given)
// becomes readable. True only for the first.
bool waitFor (int fd, short events, Clock::time_point deadline, int stopFd = -1)
{
    for (;;)
    {
        // The time left is worked out anew on each round, so interrupting signals can't stretch
        // the wait past the deadline.
        pollfd fds[2] = { { fd, events, 0 }, { stopFd, POLLIN, 0 } };
        const int count = stopFd >= 0 ? 2 : 1;
        const int ready = ::poll (fds, (nfds_t) count, remainingMs (deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // Stopping wins even when `fd` is ready as well.
        if (count == 2 && fds[1].revents != 0)
            return false;
        // Errors and hang-ups count as ready too; the caller's next recv, send or getsockopt then
        // reports what happened.
        return fds[0].revents != 0;
    }
}

bool readExactly (int fd, void* data, size_t size, Clock::time_point deadline, int stopFd = -1)
{
    auto* out = static_cast<char*> (data);
    while (size > 0)
    {
        // Reads first and waits only when nothing is there, so bytes that have already arrived are
        // taken even at the deadline. A peer that closes before `size` bytes have come makes this
        // fail.
        const auto got = ::recv (fd, out, size, 0);
        if (got > 0)
        {
            out += got;
            size -= (size_t) got;
        }
        else if (got == 0)
            return false;
        else if (errno == EINTR)
            continue;
        else if ((errno != EAGAIN && errno != EWOULDBLOCK) || ! waitFor (fd, POLLIN, deadline, stopFd))
            return false;
    }
    return true;
}

bool writeAll (int fd, const void* data, size_t size, Clock::time_point deadline)
{
    auto* in = static_cast<const char*> (data);
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it
        // SIGPIPE could end the process.
        const auto sent = ::send (fd, in, size, MSG_NOSIGNAL);
        if (sent > 0)
        {
            in += sent;
            size -= (size_t) sent;
        }
        else if (sent < 0 && errno == EINTR)
            continue;
        else if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || ! waitFor (fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// Asks the kernel who is at the other end, so the answer doesn't depend on anything the peer
// sends. A failed query counts as another user.
bool peerIsThisUser (int fd)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);
    return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof (credentials)
        && credentials.uid == ::geteuid();
}

void putBigEndian (char* at, juce::uint32 value)
{
    // Fills from the last byte to the first, taking the lowest eight bits each time: 258 becomes
    // 00 00 01 02.
    for (int i = 3; i >= 0; --i, value >>= 8)
        at[i] = (char) (value & 0xff);
}

juce::uint32 bigEndianAt (const unsigned char* at)
{
    // The casts come before the shifts because a plain unsigned char would become a signed int,
    // and a first byte of 0x80 or more would be shifted into its sign bit.
    return ((juce::uint32) at[0] << 24) | ((juce::uint32) at[1] << 16) | ((juce::uint32) at[2] << 8) | at[3];
}

// Strict UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF, and no NUL,
// which no argument can hold.
bool isStrictUtf8 (const unsigned char* p, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const auto c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        // `least` is the smallest code that needs this many bytes; a lower result is an overlong
        // form. C0 80 decodes to 0, below 0x80, and is turned down.
        juce::uint32 code = 0, least = 0;
        if ((c & 0xe0) == 0xc0)
            extra = 1, code = c & 0x1f, least = 0x80;
        else if ((c & 0xf0) == 0xe0)
            extra = 2, code = c & 0x0f, least = 0x800;
        else if ((c & 0xf8) == 0xf0)
            extra = 3, code = c & 0x07, least = 0x10000;
        else
            return false;
        // The lead byte and its `extra` followers must all lie within the data: with one byte
        // left, a two-byte character fails as 1 <= 1.
        if (size - i <= (size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + (size_t) k] & 0xc0) != 0x80)
                return false;
            // Each follower adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (p[i + (size_t) k] & 0x3f);
        }
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

bool socketAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    address = {};
    address.sun_family = AF_UNIX;
    // The size counts UTF-8 bytes, not characters, and must stay below the size of sun_path to
    // leave room for the closing NUL. A longer path is refused rather than cut, since a cut one
    // would name another file.
    if (path.empty() || path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

Descriptor newSocket()
{
    // Non-blocking lets the callers keep their deadlines; close-on-exec keeps the socket out of
    // programs this process starts.
    return Descriptor (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

bool isOwnFolder (const juce::File& folder)
{
    struct stat info {};
    // lstat doesn't follow links, so a symbolic link to a folder doesn't count as a folder.
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid();
}

// Connects within the deadline; errno tells why not.
bool connectBefore (int fd, const sockaddr_un& address, Clock::time_point deadline)
{
    for (;;)
    {
        if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Once the deadline has passed, this falls through to the final return with errno still
        // EAGAIN.
        if (errno == EAGAIN && remainingMs (deadline) > 0)
        {
            // The listener's backlog is full; a local socket never completes later by itself.
            ::poll (nullptr, 0, juce::jmin (connectRetryMs, remainingMs (deadline)));
            continue;
        }
        if (errno == EINPROGRESS)
        {
            if (! waitFor (fd, POLLOUT, deadline))
            {
                errno = ETIMEDOUT;
                return false;
            }
            int error = 0;
            socklen_t length = sizeof (error);
            if (::getsockopt (fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                return false;
            // The outcome of a connection finished in the background comes through SO_ERROR and
            // not errno, so it is copied there for the caller to read.
            errno = error;
            return error == 0;
        }
        return false;
    }
}
} // namespace

namespace detail
{
// Listener and sender both find their meeting place here, so they must see the same option or
// environment to reach each other. The option wins, then XDG_RUNTIME_DIR if it is an absolute path
// to a folder this user owns, then a folder in /tmp whose name ends in the user id, such as -1000
// for user 1000.
juce::File channelFolder (const InstanceChannelOptions& options)
{
    if (options.runtimeFolder != juce::File())
        return options.runtimeFolder.getChildFile ("tactora");
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    if (runtime.startsWithChar ('/') && isOwnFolder (juce::File (runtime)))
        return juce::File (runtime).getChildFile ("tactora");
    return juce::File ("/tmp/tactora-" + juce::String ((juce::int64) ::geteuid()));
}

juce::Result privateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // Makes just the last level, so the parent must exist. Trying mkdir first, instead of asking
    // whether the folder exists, leaves no gap in which another process could make it unnoticed. A
    // folder that was there already is checked but not changed.
    if (::mkdir (path.toRawUTF8(), 0700) == 0)
    {
        // Ours and new: only the umask can have narrowed it.
        if (::chmod (path.toRawUTF8(), 0700) != 0)
            return juce::Result::fail (systemError ("can't set the mode of " + path));
    }
    else if (errno != EEXIST)
        return juce::Result::fail (systemError ("can't make " + path));

    struct stat info {};
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return juce::Result::fail (systemError ("can't look at " + path));
    if (! S_ISDIR (info.st_mode))
        return juce::Result::fail (path + " is not a folder");
    if (info.st_uid != ::geteuid())
        return juce::Result::fail (path + " belongs to another user");
    // The match is exact and includes the set-id and sticky bits: 0755 fails, and so does 01700.
    if ((info.st_mode & 07777) != 0700)
        return juce::Result::fail (path + " is open to others (mode " + octalText (info.st_mode & 07777) + ")");
    return juce::Result::ok();
}

// Writes the count, then each argument as its byte length and its UTF-8 bytes without a closing
// NUL. For "ab" and "c" that is 4 + (4 + 2) + (4 + 1) = 15 bytes; an empty list takes 4.
juce::MemoryBlock encodeArguments (const juce::StringArray& arguments)
{
    juce::MemoryBlock block;
    char number[4];
    putBigEndian (number, (juce::uint32) arguments.size());
    block.append (number, 4);
    for (const auto& argument : arguments)
    {
        const auto bytes = argument.getNumBytesAsUTF8();
        putBigEndian (number, (juce::uint32) bytes);
        block.append (number, 4);
        block.append (argument.toRawUTF8(), bytes);
    }
    return block;
}

std::optional<juce::StringArray> decodeArguments (const void* data, size_t size, int maxArguments)
{
    const auto* p = static_cast<const unsigned char*> (data);
    if (p == nullptr || size < 4)
        return std::nullopt;
    const auto count = bigEndianAt (p);
    // A negative limit counts as 0, which lets through just the empty list.
    if (count > (juce::uint32) juce::jmax (0, maxArguments))
        return std::nullopt;
    size_t at = 4;
    juce::StringArray arguments;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        // `at` never passes `size`, so this unsigned subtraction can't wrap around.
        if (size - at < 4)
            return std::nullopt;
        const auto length = bigEndianAt (p + at);
        at += 4;
        // Compares with the bytes left instead of adding `length` to `at`, so a huge length can't
        // overflow the sum. A length of 0 is valid and gives an empty argument.
        if (length > size - at || ! isStrictUtf8 (p + at, length))
            return std::nullopt;
        arguments.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (p + at), (int) length));
        at += length;
    }
    // Bytes left over after the last argument make the whole list invalid.
    if (at != size)
        return std::nullopt;
    return arguments;
}
} // namespace detail

//==============================================================================
class InstanceChannel::Listener
{
public:
    Listener (const Options& o, Receiver r) : options (o), receiver (std::move (r)) {}

    ~Listener()
    {
        // No thread exists when start() failed on the way. Otherwise a byte in the stop pipe wakes
        // run() from its poll, however long that would have lasted.
        if (thread.joinable())
        {
            const char wake = 1;
            while (::write (stopWrite.get(), &wake, 1) < 0 && errno == EINTR)
            {
            }
            // Waits for a receiver call in progress to return. The receiver runs on this very
            // thread, so it must not destroy the listener: a thread can't join itself.
            thread.join();
        }
        // The lock is still ours, so the socket at that path is too.
        if (listening.valid())
            ::unlink (socket.getFullPathName().toRawUTF8());
    }

    // The steps depend on their order: the folder before the lock in it, the lock before the old
    // socket is removed, and everything run() uses before its thread. After a failure the
    // destructor undoes what had been done, so the caller just drops the object.
    juce::Result start()
    {
        const auto folder = detail::channelFolder (options);
        if (auto made = detail::privateFolder (folder); made.failed())
            return made;
        socket = folder.getChildFile (socketName);

        sockaddr_un address {};
        if (! socketAddress (socket, address))
            return juce::Result::fail ("the socket path is too long: " + socket.getFullPathName());

        // The lock file is left in place on stopping: if it were removed, two processes could each
        // lock a different file of the same name. Close-on-exec matters here, as a started program
        // that inherited the descriptor would keep the lock held after this process ends.
        lock.reset (::open (folder.getChildFile (lockName).getFullPathName().toRawUTF8(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (! lock.valid())
            return juce::Result::fail (systemError ("can't open the lock in " + folder.getFullPathName()));
        // The kernel drops this lock when its holder ends, even by a crash, so a leftover lock
        // file never blocks a new listener.
        if (::flock (lock.get(), LOCK_EX | LOCK_NB) != 0)
            return juce::Result::fail (errno == EWOULDBLOCK ? juce::String ("another instance is listening")
                                                            : systemError ("can't take the lock"));

        // Whoever made a socket here before no longer holds the lock: it is stale.
        if (::unlink (socket.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
            return juce::Result::fail (systemError ("can't replace the stale socket " + socket.getFullPathName()));

        auto fd = newSocket();
        if (! fd.valid())
            return juce::Result::fail (systemError ("can't make a socket"));
        if (::bind (fd.get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            return juce::Result::fail (systemError ("can't bind " + socket.getFullPathName()));
        // Stored only after bind succeeded, because the destructor takes a valid `listening` as
        // the sign that the socket file is this object's to remove.
        listening = std::move (fd);
        if (::listen (listening.get(), backlog) != 0)
            return juce::Result::fail (systemError ("can't listen on " + socket.getFullPathName()));

        int pipe[2] = { -1, -1 };
        if (::pipe2 (pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return juce::Result::fail (systemError ("can't make the stop pipe"));
        stopRead.reset (pipe[0]);
        stopWrite.reset (pipe[1]);

        try
        {
            // Comes last, since run() uses the socket and the stop pipe from its first round on.
            thread = std::thread ([this] { run(); });
        }
        catch (const std::system_error& e)
        {
            return juce::Result::fail (juce::String ("can't start the listener: ") + e.what());
        }
        return juce::Result::ok();
    }

    juce::File socket;

private:
    // One peer between its connection and its answer. Its whole message must arrive, and
    // its answer leave, before its deadline.
    struct Peer
    {
        Descriptor fd;
        // Set once on accepting and not moved by progress, so sending a byte now and then buys no
        // more time.
        Clock::time_point deadline;
        std::vector<char> bytes; // the header, then header and body
        // Total bytes to collect: 8 for the header, then 8 plus the body's length.
        size_t wanted = headerBytes;
        char reply = 0;          // set once the message is read: the answer to write
    };

    // Peers are served side by side, each within its own deadline, so one that dawdles
    // costs the others nothing. When all places are taken, a newcomer takes the place of
    // the peer that has waited longest: waiting peers never keep a new one out.
    void run()
    {
        // Touched by this thread alone, so it needs no lock.
        std::vector<Peer> peers;
        auto acceptFrom = Clock::time_point {};
        for (;;)
        {
            const auto now = Clock::now();
            auto wake = Clock::time_point::max();
            // Entry 0 is the stop pipe, entry 1 the listening socket, and entry i + 2 belongs to
            // peers[i]. The peers must not be added, removed or reordered until their entries have
            // been looked at.
            std::vector<pollfd> fds { { stopRead.get(), POLLIN, 0 } };
            const bool accepting = now >= acceptFrom;
            // poll skips a negative descriptor and reports nothing for it, which keeps the
            // numbering intact during a pause in accepting.
            fds.push_back ({ accepting ? listening.get() : -1, POLLIN, 0 });
            if (! accepting)
                wake = acceptFrom;
            for (const auto& peer : peers)
            {
                fds.push_back ({ peer.fd.get(), (short) (peer.reply != 0 ? POLLOUT : POLLIN), 0 });
                wake = std::min (wake, peer.deadline);
            }
            // Without a deadline to watch, -1 waits for as long as it takes. The added millisecond
            // makes up for the cut-off fraction: with 0.4 ms left, a time-out of 0 would spin
            // until the deadline.
            const int timeout = wake == Clock::time_point::max() ? -1 : juce::jmax (1, remainingMs (wake) + 1);
            const int ready = ::poll (fds.data(), (nfds_t) fds.size(), timeout);
            // After an interrupted poll the entries still hold their zero revents, so the round
            // goes on and just drops expired peers.
            if (ready < 0 && errno != EINTR)
                return;
            // Peers still open are closed without an answer as the vector goes, which their
            // senders report as a failure.
            if (fds[0].revents != 0)
                return;

            for (size_t i = 0; i < peers.size(); ++i)
                if (fds[i + 2].revents != 0)
                    step (peers[i]);
            // The clock is read again because the receiver may have run for a while inside step().
            const auto after = Clock::now();
            peers.erase (std::remove_if (peers.begin(), peers.end(),
                                         [after] (const Peer& peer) { return ! peer.fd.valid() || after >= peer.deadline; }),
                         peers.end());

            // New peers come in last, because acceptAll() adds and evicts entries and would break
            // the pairing with `fds`.
            if (accepting && fds[1].revents != 0 && ! acceptAll (peers))
                acceptFrom = Clock::now() + std::chrono::milliseconds (acceptRetryMs);
        }
    }

    // Takes every connection waiting; false when accepting fails for want of resources.
    bool acceptAll (std::vector<Peer>& peers)
    {
        // The limit lets waiting peers have their turn during a rush; connections left in the
        // queue make the next poll return at once.
        for (int taken = 0; taken < backlog; ++taken)
        {
            Descriptor fd (::accept4 (listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            // An empty queue, an interruption or a connection that went away needs no pause. Other
            // errors, such as running out of descriptors, do, as poll would keep reporting the
            // same waiting connection.
            if (! fd.valid())
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED;
            if (! peerIsThisUser (fd.get()))
                continue;
            if (peers.size() >= maxPeers)
            {
                // All peers get the same time-out, so the earliest deadline belongs to the one
                // that has waited longest. It is closed without an answer.
                auto oldest = std::min_element (peers.begin(), peers.end(), [] (const Peer& a, const Peer& b) {
                    return a.deadline < b.deadline;
                });
                peers.erase (oldest);
            }
            Peer peer;
            peer.fd = std::move (fd);
            peer.deadline = after (options.peerTimeoutMs);
            peers.push_back (std::move (peer));
            // A sender writes its whole message at once: most are served right away.
            step (peers.back());
            if (! peers.back().fd.valid())
                peers.pop_back();
        }
        return true;
    }

    // Moves one peer on as far as it can go without waiting; a peer that is done, or has
    // broken off, is closed.
    void step (Peer& peer)
    {
        // Skipped when an earlier call set the answer but couldn't write it; then just the send
        // below is tried again.
        while (peer.reply == 0)
        {
            if (peer.bytes.size() < peer.wanted)
            {
                const auto at = peer.bytes.size();
                // Makes room for all that is missing, then shrinks back to what arrived, so the
                // size of `bytes` is the number of bytes read. Having 8 of 23 asks for 15; if 10
                // come, the size becomes 18.
                peer.bytes.resize (peer.wanted);
                const auto got = ::recv (peer.fd.get(), peer.bytes.data() + at, peer.wanted - at, 0);
                peer.bytes.resize (at + (size_t) juce::jmax<ssize_t> (0, got));
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    return peer.fd.reset();
                if (got < 0)
                    return;
                continue;
            }
            if (peer.wanted == headerBytes)
            {
                const auto length = bigEndianAt (reinterpret_cast<const unsigned char*> (peer.bytes.data()) + 4);
                // The length is checked before any room is made for the body, so a header alone
                // can't make this allocate more than the limit.
                if (std::memcmp (peer.bytes.data(), magic, sizeof (magic)) != 0
                    || length > (juce::uint32) juce::jmax (0, options.maxMessageBytes))
                    peer.reply = refused;
                else
                    peer.wanted = headerBytes + length;
                // A length of 0 leaves `wanted` at 8 and must go on to the decoder, which refuses
                // a body without a count. Going round again instead would never end.
                if (peer.wanted > headerBytes || peer.reply != 0)
                    continue;
            }
            const auto arguments = detail::decodeArguments (peer.bytes.data() + headerBytes, peer.wanted - headerBytes,
                                                            options.maxArguments);
            // The receiver runs here, on the listener's thread: until it returns, no other peer is
            // served, while their deadlines run on.
            peer.reply = arguments && take (*arguments) ? taken : refused;
            peer.bytes = {};
        }

        // If the answer can't be written yet, the peer stays open and run() polls it for POLLOUT.
        const auto sent = ::send (peer.fd.get(), &peer.reply, 1, MSG_NOSIGNAL);
        if (sent == 1 || (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            peer.fd.reset();
    }

    // An exception that left the thread would end the process, so it becomes a refusal, as does an
    // empty receiver.
    bool take (const juce::StringArray& arguments)
    {
        try
        {
            return receiver != nullptr && receiver (arguments);
        }
        catch (...)
        {
            return false;
        }
    }

    const Options options;
    const Receiver receiver;
    // Members are destroyed in reverse order, so `lock` is released last, after the listening
    // socket is closed.
    Descriptor lock, listening, stopRead, stopWrite;
    std::thread thread;
};

//==============================================================================
InstanceChannel::InstanceChannel (Options o) : options (std::move (o)) {}

InstanceChannel::~InstanceChannel()
{
    stop();
}

juce::Result InstanceChannel::sendToRunning (const juce::StringArray& arguments, const Options& options)
{
    // One deadline covers connecting, writing and waiting for the answer, so the steps share
    // sendTimeoutMs instead of each getting it.
    const auto deadline = after (options.sendTimeoutMs);
    const auto list = detail::encodeArguments (arguments);
    if (arguments.size() > options.maxArguments || list.getSize() > (size_t) juce::jmax (0, options.maxMessageBytes))
        return juce::Result::fail ("the argument list is too large to hand over");

    const auto folder = detail::channelFolder (options);
    // Asked first because privateFolder() would make a missing folder, and sending should leave
    // nothing behind when nobody listens.
    if (! folder.isDirectory())
        return juce::Result::fail ("no instance is running");
    if (auto checked = detail::privateFolder (folder); checked.failed())
        return checked;

    sockaddr_un address {};
    if (! socketAddress (folder.getChildFile (socketName), address))
        return juce::Result::fail ("the socket path is too long");
    auto fd = newSocket();
    if (! fd.valid())
        return juce::Result::fail (systemError ("can't make a socket"));
    // ENOENT means there is no socket file, ECONNREFUSED that one is there but nobody listens on
    // it; both count as no running instance.
    if (! connectBefore (fd.get(), address, deadline))
        return juce::Result::fail (errno == ENOENT || errno == ECONNREFUSED ? juce::String ("no instance is running")
                                                                              : systemError ("can't reach the running instance"));
    // Checked before the first byte goes out, so the arguments don't reach another user's process.
    if (! peerIsThisUser (fd.get()))
        return juce::Result::fail ("the socket belongs to another user");

    juce::MemoryBlock message (magic, sizeof (magic));
    char length[4];
    putBigEndian (length, (juce::uint32) list.getSize());
    message.append (length, sizeof (length));
    message.append (list.getData(), list.getSize());
    if (! writeAll (fd.get(), message.getData(), message.getSize(), deadline))
        return juce::Result::fail ("the running instance didn't take the message in time");

    char reply = 0;
    // Also fails when the listener closes without answering. A failure here doesn't tell whether
    // the receiver got the list: it may have taken it just before the time ran out.
    if (! readExactly (fd.get(), &reply, 1, deadline))
        return juce::Result::fail ("the running instance didn't answer in time");
    if (reply != taken)
        return juce::Result::fail ("the running instance refused the arguments");
    return juce::Result::ok();
}

// No lock guards `listener`, so calls to this, stop() and the two queries must not overlap.
juce::Result InstanceChannel::listen (Receiver receiver)
{
    if (listener != nullptr)
        return juce::Result::fail ("already listening");
    auto made = std::make_unique<Listener> (options, std::move (receiver));
    if (auto started = made->start(); started.failed())
        return started;
    // Kept only once started; after a failure `made` cleans up and listen() can be tried again.
    listener = std::move (made);
    return juce::Result::ok();
}

void InstanceChannel::stop()
{
    // Returns after the thread has ended, so the receiver isn't called any more. Without a
    // listener this does nothing.
    listener.reset();
}

bool InstanceChannel::isListening() const noexcept
{
    return listener != nullptr;
}

juce::File InstanceChannel::socketFile() const
{
    return listener != nullptr ? listener->socket : juce::File();
}

} // namespace tc::platform
