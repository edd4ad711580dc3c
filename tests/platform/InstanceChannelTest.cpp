/*
 * Runs both ends of InstanceChannel over real Unix sockets: a listener passes each argument list
 * to its receiver, and sendToRunning delivers a list and waits for the listener's verdict.
 * ChannelFixture gives a test its own folder and deadlines, Inbox collects what was received, and
 * RawPeer speaks the protocol byte by byte to send what the real sender wouldn't. Fixture and
 * inbox are declared before the channel that uses them, so they outlive it. The tests cover
 * delivery, folder permissions, taking over a stale socket, refusals, deadlines and stopping.
 */
#include "platform/InstanceChannel.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace p = tc::platform;
using Clock = std::chrono::steady_clock;

// A channel's options on a folder of the test's own, with deadlines short enough for tests.
struct ChannelFixture
{
    tc::test::TempFolder runtime;
    p::InstanceChannelOptions options;

    // The sender's deadline is far longer than the listener's, so a slow machine doesn't fail a
    // normal send. Tests that need other deadlines change them before they build the channel.
    ChannelFixture()
    {
        options.runtimeFolder = runtime.folder;
        options.peerTimeoutMs = 300;
        options.sendTimeoutMs = 5000;
    }

    // Spelled out here instead of asked of the channel, so that a change of the folder's or the
    // socket's name shows up as a failure.
    juce::File folder() const { return runtime.folder.getChildFile ("tactora"); }
    juce::File socket() const { return folder().getChildFile ("instance"); }
};

// Keeps what a listener received.
struct Inbox
{
    // The receiver runs on another thread than the test, which is itself waiting in sendToRunning
    // at that moment.
    std::mutex lock;
    std::vector<juce::StringArray> lists;

    // The function holds a pointer to this Inbox, so the Inbox must outlive the channel. Returning
    // true accepts the list; false would make the sender's call fail.
    p::InstanceChannel::Receiver receiver()
    {
        return [this] (const juce::StringArray& arguments) {
            const std::lock_guard<std::mutex> hold (lock);
            lists.push_back (arguments);
            return true;
        };
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return lists.size();
    }
};

sockaddr_un addressOf (const juce::File& socket)
{
    // Zeroed first, and one byte is held back from the copy, so the path ends in a NUL even when
    // it is too long and gets cut.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    return address;
}

// A socket bound at that path by hand, as a crashed or foreign instance would leave it;
// -1 when it can't be made.
int boundSocket (const juce::File& socket)
{
    // Binding creates the socket's file but doesn't listen: connections are refused until the
    // caller calls ::listen on the descriptor. The caller also closes it, and closing leaves the
    // file in place.
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto address = addressOf (socket);
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        return fd;
    ::close (fd);
    return -1;
}

// A peer written by hand, to say what the channel's own sender never would.
class RawPeer
{
public:
    explicit RawPeer (const juce::File& socket) : fd (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Connecting succeeds once the connection is queued, before the listener has accepted it,
        // so connected says nothing about being served yet.
        const auto address = addressOf (socket);
        connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    }
    ~RawPeer() { ::close (fd); }

    bool connected = false;

    // True only if every byte was taken. MSG_NOSIGNAL turns a write to a closed connection into an
    // error; without it SIGPIPE would end the whole test program.
    bool send (const std::string& bytes) { return ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t) bytes.size(); }

    /** The listener's one-byte answer: 'Y', 'N', 0 for a closed connection, -1 for none in time. */
    int answer (int timeoutMs = 5000)
    {
        // Waits for a byte or for the connection to close, since poll reports both. A timeout and
        // a poll error both return -1.
        pollfd in { fd, POLLIN, 0 };
        if (::poll (&in, 1, timeoutMs) <= 0)
            return -1;
        char c = 0;
        // A reset connection makes recv fail and counts as closed too. Linux reports one when the
        // listener closes with bytes still unread, as it may after half a message.
        return ::recv (fd, &c, 1, 0) == 1 ? c : 0;
    }

private:
    int fd;
};

// The highest byte first, whatever the machine's own order: 1025 is 0x0401 and becomes 00 00 04
// 01.
std::string bigEndian (juce::uint32 v)
{
    return { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v };
}

// A whole message: four bytes of magic, the list's length, the list. The length doesn't count the
// eight bytes before the list, so an empty list, itself a count of four zero bytes, makes a
// message of 12 bytes with a length of 4.
std::string request (const std::string& list)
{
    return "TCI1" + bigEndian ((juce::uint32) list.size()) + list;
}

std::string encoded (const juce::StringArray& arguments)
{
    const auto block = p::detail::encodeArguments (arguments);
    // Built from pointer and size, because the block contains zero bytes that would end a C
    // string.
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

mode_t modeOf (const juce::File& f)
{
    // lstat reports a link itself and not its target. For a missing path it fails and the zeroed
    // struct gives mode 0, which the folder test relies on.
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info.st_mode;
}

TEST (InstanceChannel, ArgumentListsArriveIntact)
{
    ChannelFixture fixture;
    Inbox inbox;
    p::InstanceChannel first (fixture.options);
    ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());

    // A juce::String made straight from a char pointer expects plain ASCII, so the bytes above 127
    // have to be declared as UTF-8.
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    // An empty list is a message too, and empty arguments must keep their places. The quotes, line
    // breaks and shell characters must come through unchanged. The long path has 1 + 800 * 5 + 8 =
    // 4009 characters, just under Linux's limit of 4096.
    const std::vector<juce::StringArray> lists = {
        {},
        { "/home/ann/it's \"quoted\".wav" },
        { "~/with spaces/a song.flac", "second" },
        { "/tmp/line\nbreak.wav", "tab\there", "\r\n" },
        { "$(touch ran)", "`id`", "; rm -rf ~", "'\"'", "\\" },
        { utf8 ("/m\xc3\xbasica/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x8e\xb5.m4a") },
        { "", "", "after two empty ones" },
        { "/" + juce::String::repeatedString ("long/", 800) + "file.wav" },
    };
    for (const auto& list : lists)
    {
        const auto sent = p::InstanceChannel::sendToRunning (list, fixture.options);
        EXPECT_TRUE (sent.wasOk()) << sent.getErrorMessage() << " for " << list.joinIntoString ("|");
    }
    // The acknowledgement comes after the receiver, so everything is there already.
    EXPECT_EQ (inbox.lists, lists);
}

TEST (InstanceChannel, TheFolderIsPrivate)
{
    ChannelFixture fixture;
    Inbox inbox;
    {
        // The inner scope destroys the channel, so the check after it sees what stopping leaves
        // behind.
        p::InstanceChannel first (fixture.options);
        ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
        EXPECT_EQ (modeOf (fixture.folder()) & 07777, 0700u);
        EXPECT_TRUE (S_ISSOCK (modeOf (fixture.socket())));
        EXPECT_EQ (first.socketFile(), fixture.socket());
    }
    EXPECT_FALSE (fixture.socket().exists()); // removed at stop

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        bool accepted;
    };
    // Sets the mode with chmod after creating the folder, so the process's umask can't take bits
    // away from it.
    const auto folderWithMode = [] (mode_t mode) {
        return [mode] (const juce::File& f) { f.createDirectory(); ::chmod (f.getFullPathName().toRawUTF8(), mode); };
    };
    // Only exactly 0700 passes: one extra bit for others (0701) or the sticky bit alone (1700) is
    // enough for a refusal.
    const Case cases[] = {
        { "missing", [] (const juce::File&) {}, true },
        { "0700", folderWithMode (0700), true },
        { "0755", folderWithMode (0755), false },
        { "0770", folderWithMode (0770), false },
        { "0701", folderWithMode (0701), false },
        { "1700", folderWithMode (01700), false },
        { "a file", [] (const juce::File& f) { f.create(); }, false },
        { "a link to a 0700 folder",
          [folderWithMode] (const juce::File& f) {
              // The target would pass by itself, so the refusal can only come from the path being
              // a link.
              const auto target = f.getSiblingFile (f.getFileName() + "-target");
              folderWithMode (0700) (target);
              ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
          },
          false },
    };
    tc::test::TempFolder scratch;
    int n = 0;
    for (const auto& c : cases)
    {
        // A new path for each case, not created here, so that "missing" really is missing and no
        // case sees another's folder.
        const auto f = scratch.folder.getChildFile ("case" + juce::String (n++));
        c.make (f);
        const auto before = modeOf (f);
        const auto result = p::detail::privateFolder (f);
        EXPECT_EQ (result.wasOk(), c.accepted) << c.name << ": " << result.getErrorMessage();
        // The missing folder must have been made with 0700. A refused one must not be repaired, so
        // its mode is compared with the one read before the call.
        if (c.accepted)
            EXPECT_EQ (modeOf (f) & 07777, 0700u) << c.name;
        else
            EXPECT_EQ (modeOf (f), before) << c.name << ": a refused folder is left as it was";
    }

    // A channel folder open to others is refused: nobody listens there, nothing is sent there.
    ChannelFixture open;
    folderWithMode (0755) (open.folder());
    p::InstanceChannel refused (open.options);
    EXPECT_TRUE (refused.listen (inbox.receiver()).failed());
    EXPECT_FALSE (refused.isListening());
    EXPECT_FALSE (open.socket().exists());
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "x" }, open.options).failed());
}

TEST (InstanceChannel, TheFolderComesFromTheRuntimeFolder)
{
    tc::test::TempFolder runtime;
    const auto uid = juce::String ((juce::int64) ::geteuid());
    struct Case
    {
        const char* runtime; // nullptr: unset
        juce::File expected;
    };
    // Has to stay alive as long as the table: the first case keeps a pointer into this string's
    // own bytes.
    const auto ours = runtime.folder.getFullPathName();
    // An unset, empty, relative or nonexistent runtime folder leads to the folder in /tmp. The
    // effective user id in its name keeps users apart there.
    const Case cases[] = {
        { ours.toRawUTF8(), runtime.folder.getChildFile ("tactora") },
        { nullptr, juce::File ("/tmp/tactora-" + uid) },
        { "", juce::File ("/tmp/tactora-" + uid) },
        { "relative/run", juce::File ("/tmp/tactora-" + uid) },
        { "/nonexistent-runtime-folder", juce::File ("/tmp/tactora-" + uid) },
    };
    tc::test::ScopedVariable variable ("XDG_RUNTIME_DIR", nullptr);
    for (const auto& c : cases)
    {
        variable.set (c.runtime);
        // The empty argument leaves the choice to the environment variable.
        EXPECT_EQ (p::detail::channelFolder ({}), c.expected) << (c.runtime != nullptr ? c.runtime : "(unset)");
    }
}

TEST (InstanceChannel, AStaleSocketIsReplacedAndALiveOneIsNot)
{
    ChannelFixture fixture;
    // The folder must exist first, since bind creates the socket's file but not the folder around
    // it.
    ASSERT_TRUE (p::detail::privateFolder (fixture.folder()).wasOk());
    // What an instance that crashed leaves behind: the socket's file, nobody listening.
    const int stale = boundSocket (fixture.socket());
    ASSERT_GE (stale, 0);
    ::close (stale);
    ASSERT_TRUE (fixture.socket().exists());
    // The file alone is not enough: with nobody listening behind it, the connection is refused.
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/a.wav" }, fixture.options).failed());

    Inbox inbox;
    p::InstanceChannel first (fixture.options);
    ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/a.wav" }, fixture.options).wasOk());

    // A second would-be listener leaves the live one alone.
    Inbox other;
    p::InstanceChannel second (fixture.options);
    EXPECT_TRUE (second.listen (other.receiver()).failed());
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/b.wav" }, fixture.options).wasOk());
    // Both /a.wav and /b.wav reached the first channel, so the failed listen took neither its
    // socket nor its connections.
    EXPECT_EQ (inbox.count(), 2u);
    EXPECT_EQ (other.count(), 0u);

    // Once the first is gone, the next listens.
    first.stop();
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/c.wav" }, fixture.options).failed());
    // The same channel object that was refused above can listen now, so a failed listen doesn't
    // use it up.
    ASSERT_TRUE (second.listen (other.receiver()).wasOk());
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/c.wav" }, fixture.options).wasOk());
    EXPECT_EQ (other.count(), 1u);
}

TEST (InstanceChannel, NobodyListeningOrNobodyAnsweringFails)
{
    ChannelFixture fixture;
    // Short, because this test waits out the whole deadline once.
    fixture.options.sendTimeoutMs = 300;
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/a.wav" }, fixture.options).failed()); // no folder

    // A socket that takes connections but never answers: the sender gives up by its deadline.
    ASSERT_TRUE (p::detail::privateFolder (fixture.folder()).wasOk());
    const int fd = boundSocket (fixture.socket());
    ASSERT_GE (fd, 0);
    // Nobody ever accepts, but the queue of four lets the sender connect, so what it misses is the
    // answer.
    ASSERT_EQ (::listen (fd, 4), 0);
    const auto sent = p::InstanceChannel::sendToRunning ({ "/a.wav" }, fixture.options);
    EXPECT_TRUE (sent.failed());
    ::close (fd);

    // A receiver that refuses, or throws, is a refusal the sender hears.
    ::unlink (fixture.socket().getFullPathName().toRawUTF8());
    // Long again, so that a slow machine running out of time isn't taken for the receiver's
    // refusal.
    fixture.options.sendTimeoutMs = 5000;
    for (bool throws : { false, true })
    {
        p::InstanceChannel first (fixture.options);
        // The exception is thrown on the listener's side. It has to be caught there: an exception
        // that leaves a thread ends the whole process.
        ASSERT_TRUE (first.listen ([throws] (const juce::StringArray&) -> bool {
                              if (throws)
                                  throw std::runtime_error ("receiver failed");
                              return false;
                          })
                         .wasOk());
        EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/a.wav" }, fixture.options).failed()) << throws;
        EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/a.wav" }, fixture.options).failed()) << "still listening";
    }
}

TEST (InstanceChannel, MalformedListsAreRefused)
{
    const auto ok = encoded ({ "a", "bc" });
    struct Case
    {
        const char* name;
        std::string bytes;
        int maxArguments;
        bool valid;
    };
    // A list is a count followed by a length and the bytes of each argument. A length of
    // 0xffffffff added to an offset of 8 would wrap to 7 in 32 bits, so it must be held against
    // the bytes that remain. Of the bad UTF-8, c0 af is a slash in two bytes, ed a0 80 encodes the
    // surrogate U+D800, and e6 97 lacks its third byte. Strings with zero bytes are given an
    // explicit length, or they would end at the first one.
    const Case cases[] = {
        { "well formed", ok, 16, true },
        { "empty list", bigEndian (0), 16, true },
        { "nothing", "", 16, false },
        { "short count", std::string ("\0\0\0", 3), 16, false },
        { "trailing byte", ok + "x", 16, false },
        { "cut short", ok.substr (0, ok.size() - 1), 16, false },
        { "more than counted", bigEndian (1) + bigEndian (1) + "a" + bigEndian (1) + "b", 16, false },
        { "fewer than counted", bigEndian (3) + bigEndian (1) + "a", 16, false },
        { "length past the end", bigEndian (1) + bigEndian (0xffffffffu) + "a", 16, false },
        { "too many arguments", encoded ({ "a", "b", "c" }), 2, false },
        { "huge count", bigEndian (0x7fffffffu), 1 << 30, false },
        { "invalid UTF-8", bigEndian (1) + bigEndian (2) + "\xff\xfe", 16, false },
        { "overlong slash", bigEndian (1) + bigEndian (2) + "\xc0\xaf", 16, false },
        { "surrogate", bigEndian (1) + bigEndian (3) + "\xed\xa0\x80", 16, false },
        { "cut sequence", bigEndian (1) + bigEndian (2) + "\xe6\x97", 16, false },
        { "NUL inside", bigEndian (1) + bigEndian (3) + std::string ("a\0b", 3), 16, false },
    };
    for (const auto& c : cases)
    {
        const auto decoded = p::detail::decodeArguments (c.bytes.data(), c.bytes.size(), c.maxArguments);
        EXPECT_EQ (decoded.has_value(), c.valid) << c.name;
    }
    // Being accepted isn't enough: the arguments must also come back as they went in.
    EXPECT_EQ (p::detail::decodeArguments (ok.data(), ok.size(), 16), juce::StringArray ({ "a", "bc" }));
}

TEST (InstanceChannel, OversizedOrMalformedMessagesAreRefusedAndTheListenerGoesOn)
{
    ChannelFixture fixture;
    // Small enough for the first case to be just one byte over it.
    fixture.options.maxMessageBytes = 1024;
    Inbox inbox;
    p::InstanceChannel first (fixture.options);
    ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The first two cases send only the eight-byte header, so the listener must refuse on the
    // declared length without waiting for a body or making room for 4 GB.
    const Case cases[] = {
        { "declares more than the limit", "TCI1" + bigEndian (1025) },
        { "declares 4 GB", "TCI1" + bigEndian (0xffffffffu) },
        { "wrong magic", "HTTP" + bigEndian (4) + bigEndian (0) },
        { "malformed list", request (bigEndian (2) + bigEndian (1) + "a") },
        { "invalid UTF-8", request (bigEndian (1) + bigEndian (1) + "\xff") },
    };
    for (const auto& c : cases)
    {
        RawPeer peer (fixture.socket());
        ASSERT_TRUE (peer.connected) << c.name;
        peer.send (c.bytes);
        // An 'N' is an explicit refusal. A peer dropped at its deadline would read 0 instead.
        EXPECT_EQ (peer.answer(), 'N') << c.name;
    }
    EXPECT_EQ (inbox.count(), 0u);

    // The sender refuses to send what the listener would refuse.
    const juce::StringArray tooLong { juce::String::repeatedString ("x", 2000) };
    EXPECT_TRUE (p::InstanceChannel::sendToRunning (tooLong, fixture.options).failed());
    EXPECT_EQ (inbox.count(), 0u);

    // A well-formed message by hand is taken, and so is the channel's own.
    RawPeer good (fixture.socket());
    good.send (request (encoded ({ "/ok.wav" })));
    EXPECT_EQ (good.answer(), 'Y');
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/ok.wav" }, fixture.options).wasOk());
    EXPECT_EQ (inbox.count(), 2u);
}

TEST (InstanceChannel, ASilentPeerHoldsTheListenerOnlyUntilItsDeadline)
{
    ChannelFixture fixture; // 300 ms a peer
    Inbox inbox;
    p::InstanceChannel first (fixture.options);
    ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());

    RawPeer silent (fixture.socket());
    RawPeer halfway (fixture.socket());
    ASSERT_TRUE (silent.connected && halfway.connected);
    // Declares 64 bytes and sends 11, so the listener is left waiting in the middle of a message.
    halfway.send ("TCI1" + bigEndian (64) + "only a part");

    // The real sender is served beside them, not after them.
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/after.wav" }, fixture.options).wasOk());
    // Only the complete message got through; the part from the halfway peer never reached the
    // receiver.
    EXPECT_EQ (inbox.lists, std::vector<juce::StringArray> { juce::StringArray ("/after.wav") });
    // Both are dropped without an answer once their deadline has passed.
    EXPECT_EQ (silent.answer (3000), 0);
    // Three seconds is ten times the peer deadline. A 0 means the connection was closed, where -1
    // would mean it was still open.
    EXPECT_EQ (halfway.answer (3000), 0);
}

TEST (InstanceChannel, StopReturnsPromptlyWhateverThePeerDoes)
{
    ChannelFixture fixture;
    // Set before the channel is built, so that only stop() itself can end the wait for the silent
    // peer within the test's time.
    fixture.options.peerTimeoutMs = 60000;
    Inbox inbox;
    p::InstanceChannel first (fixture.options);
    first.stop(); // before listening: nothing to do
    ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());
    EXPECT_TRUE (first.listen (inbox.receiver()).failed()); // once is enough

    RawPeer silent (fixture.socket());
    ASSERT_TRUE (silent.connected);
    juce::Thread::sleep (100); // the listener is now waiting for this peer's message

    // A steady clock, so a change of the system time can't distort the measurement.
    const auto start = Clock::now();
    first.stop();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    // The peer's deadline is a minute away; a stop that waited for it would take that long.
    EXPECT_LT (took, 5000);
    EXPECT_FALSE (first.isListening());
    EXPECT_FALSE (fixture.socket().exists());
    // Stopping again after a stop must do no harm.
    first.stop();

    fixture.options.sendTimeoutMs = 300;
    EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/late.wav" }, fixture.options).failed());
}
} // namespace

namespace
{
// Each dawdler sends one byte and then nothing. Served one after another they would keep
// a second launch out for the sum of their deadlines; side by side, none of them does,
// not even when there are more of them than the listener has places for.
TEST (InstanceChannel, DawdlingPeersNeverKeepALaunchOut)
{
    ChannelFixture fixture;
    // Twice the sender's deadline, so the send below can't succeed by simply outlasting the
    // dawdlers. Ten of them served in turn would take 30 s.
    fixture.options.peerTimeoutMs = 3000;
    fixture.options.sendTimeoutMs = 1500;
    Inbox inbox;
    p::InstanceChannel first (fixture.options);
    ASSERT_TRUE (first.listen (inbox.receiver()).wasOk());

    for (const int dawdlers : { 10, 40 })
    {
        SCOPED_TRACE (dawdlers);
        // Held by pointer because a RawPeer closes its descriptor when destroyed: copies made as
        // the vector grows would close connections still in use.
        std::vector<std::unique_ptr<RawPeer>> waiting;
        for (int i = 0; i < dawdlers; ++i)
        {
            waiting.push_back (std::make_unique<RawPeer> (fixture.socket()));
            ASSERT_TRUE (waiting.back()->connected);
            waiting.back()->send ("T");
        }
        // The inbox is shared by both rounds, so the second one starts from a count of 1.
        const auto before = inbox.count();
        EXPECT_TRUE (p::InstanceChannel::sendToRunning ({ "/second.wav" }, fixture.options).wasOk());
        EXPECT_EQ (inbox.count(), before + 1);
        // Every dawdler is closed without an answer, at its deadline or when a newcomer
        // needed its place.
        for (auto& peer : waiting)
            EXPECT_EQ (peer->answer (5000), 0);
    }
}
} // namespace
