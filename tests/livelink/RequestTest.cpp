/*
 * Checks what tc::livelink::request and hello make of good, bad, slow and silent peers, over real
 * sockets. Each test gives a StandInPeer a function that serves the connection on the peer's own
 * thread, makes the call on the test's thread, and then examines the Reply: whether the peer was
 * reached, the error text (empty on success) and the parsed data. Where the request itself
 * matters, the peer records it before answering, so it can be read back once the reply is there.
 * Time limits are checked with a steady clock and generous slack, to tell giving up from hanging.
 */
#include "livelink/Request.h"

#include "text/Translations.h"
#include "livelink/StandInPeer.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using tc::test::StandInPeer;
using Clock = std::chrono::steady_clock;

long long msSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

// The var shares ownership of the object by reference count, so the plain `new` needs no delete.
juce::var message (const char* cmd)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("cmd", cmd);
    return juce::var (o);
}

// Answers with `bytes` (in pieces, `gapMs` apart, when there are several) after reading
// the request, then closes.
StandInPeer::Serve answers (std::vector<std::string> pieces, int gapMs = 0, int delayMs = 0)
{
    // The captures are copies because the function runs on a peer thread, after answers() has
    // returned.
    return [pieces, gapMs, delayMs] (int fd, StandInPeer& peer) {
        // Recording comes before sending: a test that has its reply can then rely on requests()
        // holding the request.
        peer.record (peer.readRequest (fd));
        peer.pause (delayMs);
        // The gap falls between pieces only, not before the first or after the last. With no
        // pieces the loop does nothing and the peer just closes.
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            if (i > 0)
                peer.pause (gapMs);
            StandInPeer::send (fd, pieces[i]);
        }
    };
}

// Gives one piece per byte, so that answers() can spread a text over time. The 11 bytes of
// {"ok":true} at 100 ms apart have 10 gaps and take about 1 s, well past a 300 ms deadline.
std::vector<std::string> dribble (const std::string& text)
{
    std::vector<std::string> bytes;
    for (char c : text)
        bytes.emplace_back (1, c);
    return bytes;
}

// `dataVoid` is separate from `error` because a refusal can still carry data: JSON that parsed is
// kept in the reply even when it counts as a failure.
struct Case
{
    const char* name;
    StandInPeer::Serve serve;
    int timeoutMs;
    const char* error;   // English; "" for success
    bool dataVoid;
};

TEST (LiveRequest, AnswersOfTheScriptAndOfWorsePeers)
{
    const std::string longError (10000, 'e');
    // The rows show three kinds of failure. Without a finished line in time the error is "Live
    // didn't answer" and the data void; a line that won't parse gives "Live said no", also void;
    // JSON that parses but isn't an object with ok true keeps its data. A peer that closes after a
    // whole object needs no line feed, but one that stays connected does: the padded object is
    // complete after about 200 ms of its 500 and still fails. In error texts, line feed and tab
    // become spaces, and the other control characters used here vanish.
    const Case cases[] = {
        { "closes without answering", answers ({}), 2000, "Live didn't answer", true },
        { "ok without a line feed, then closes", answers ({ R"({"ok":true})" }), 2000, "", false },
        { "two lines: the first counts", answers ({ "{\"ok\":true,\"n\":1}\n{\"ok\":false}\n" }), 2000, "", false },
        { "ok false alone", answers ({ "{\"ok\":false}\n" }), 2000, "Live said no", false },
        { "ok false with an error", answers ({ "{\"ok\":false,\"error\":\"No set open\"}\n" }), 2000, "No set open", false },
        { "an empty error is not success", answers ({ "{\"ok\":false,\"error\":\"\"}\n" }), 2000, "Live said no", false },
        { "an error that is no text", answers ({ "{\"ok\":false,\"error\":{\"a\":1}}\n" }), 2000, "Live said no", false },
        { "not JSON", answers ({ "hello\n" }), 2000, "Live said no", true },
        { "JSON but no object", answers ({ "[true]\n" }), 2000, "Live said no", false },
        { "1,048,577 bytes without a line feed", answers ({ std::string (1048577, 'x') }), 5000, "Live didn't answer", true },
        { "answers after the time-out", answers ({ "{\"ok\":true}\n" }, 0, 800), 300, "Live didn't answer", true },
        // A line still unfinished at the deadline is no answer, even when what came parses.
        { "dribbles past the deadline", answers (dribble (R"({"ok":true})"), 100), 300, "Live didn't answer", true },
        { "a whole object dribbled, its line feed never sent",
          answers (dribble (R"({"ok":true})" + std::string (40, ' ')), 20), 500, "Live didn't answer", true },
        { "a character split between reads",
          answers ({ "{\"ok\":false,\"error\":\"Caf\xc3", "\xa9 \xe2\x82", "\xac\"}\n" }, 60), 2000,
          "Caf\xc3\xa9 \xe2\x82\xac", false },
        { "half a million brackets", answers ({ std::string (500000, '[') + "\n" }), 5000, "Live said no", true },
        // An integer of 30 digits would overflow JUCE's parser: the line is not JSON.
        { "huge numbers", answers ({ "{\"ok\":true,\"markers\":1e999,\"total\":123456789012345678901234567890}\n" }), 2000,
          "Live said no", true },
        { "a huge float", answers ({ "{\"ok\":true,\"markers\":1e999,\"total\":1.5e300}\n" }), 2000, "", false },
        { "control characters",
          answers ({ "{\"ok\":false,\"error\":\"Bad\\u001b[31m\\nthing\\ttab\\u202e\\u0085\"}\n" }), 2000,
          "Bad[31m thing tab", false },
        { "a 10,000-character error", answers ({ "{\"ok\":false,\"error\":\"" + longError + "\"}\n" }), 2000,
          "(capped)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandInPeer peer (c.serve);
        const auto start = Clock::now();
        const auto reply = tc::livelink::request (message ("zovo"), c.timeoutMs, peer.port());
        // The slack of 1.5 s allows for a busy machine: a row with a 300 ms time-out must be back
        // within 1.8 s.
        EXPECT_LT (msSince (start), c.timeoutMs + 1500);
        // True in every row, since the peer accepts each connection. Silence and nonsense are told
        // apart from "not listening" by this flag.
        EXPECT_TRUE (reply.reached);
        // "(capped)" is a mark, not an expected text: the 10,000-character error must come back as
        // 200 characters, the last of them an ellipsis.
        if (juce::String (c.error) == "(capped)")
        {
            EXPECT_EQ (reply.error.length(), 200);
            EXPECT_TRUE (reply.error.endsWith (juce::String::fromUTF8 ("\xe2\x80\xa6")));
        }
        else
            EXPECT_EQ (reply.error, juce::String::fromUTF8 (c.error));
        EXPECT_EQ (reply.data.isVoid(), c.dataVoid);
    }
}

TEST (LiveRequest, NothingListeningIsNotReached)
{
    // freePort() has closed its socket again, so the connection finds no listener and the call
    // must return early with void data.
    const auto start = Clock::now();
    const auto reply = tc::livelink::hello (tc::test::freePort());
    EXPECT_LT (msSince (start), 2000);
    EXPECT_FALSE (reply.reached);
    EXPECT_EQ (reply.error, "Live isn't listening");
    EXPECT_TRUE (reply.data.isVoid());
}

TEST (LiveRequest, HelloIsOneLineWithItsCommand)
{
    StandInPeer peer (answers ({ "{\"ok\":true,\"version\":\"1\"}\n" }));
    const auto reply = tc::livelink::hello (peer.port());
    EXPECT_TRUE (reply.error.isEmpty());
    EXPECT_EQ (reply.data["version"].toString(), "1");
    const auto sent = peer.requests();
    ASSERT_EQ (sent.size(), 1u);
    // The first line feed is also the last byte, so the request is exactly one line.
    EXPECT_EQ (sent[0].find ('\n'), sent[0].size() - 1);
    const auto parsed = juce::JSON::parse (juce::String (sent[0]));
    EXPECT_EQ (parsed["cmd"].toString(), "hello");
    EXPECT_EQ (parsed.getDynamicObject()->getProperties().size(), 1);
}

TEST (LiveRequest, ALongRequestIsWrittenWhole)
{
    // Far more than one write takes: every byte must arrive, however the writes split.
    StandInPeer peer ([] (int fd, StandInPeer& p) {
        // readRequest takes at most 65,536 bytes at a time, so these 3,000,000 characters need at
        // least 46 reads before the line feed turns up.
        const auto request = p.readRequest (fd);
        p.record (request);
        StandInPeer::send (fd, "{\"ok\":true}\n");
    });
    auto* o = new juce::DynamicObject();
    o->setProperty ("cmd", "zovo");
    o->setProperty ("name", juce::String::repeatedString ("ab", 1500000));
    const auto reply = tc::livelink::request (juce::var (o), 10000, peer.port());
    EXPECT_TRUE (reply.error.isEmpty()) << reply.error;
    const auto sent = peer.requests();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (juce::JSON::parse (juce::String::fromUTF8 (sent[0].data(), (int) sent[0].size()))["name"].toString().length(),
               3000000);
}

TEST (LiveRequest, APeerThatNeverReadsGetsNoHalfRequest)
{
    // The peer holds on for a minute; the request gives up at its deadline. Making the
    // 32 MB request takes a while on a busy machine, so the bound only tells "gave up" from
    // "waited for the peer".
    StandInPeer peer ([] (int fd, StandInPeer& p) { p.pause (60000); });
    // The request must be larger than the socket buffers can hold, or it would be written in full
    // although nobody reads. Once they are full, the write stalls until the 400 ms deadline. The
    // peer's long pause ends early when the peer is destroyed.
    auto* o = new juce::DynamicObject();
    o->setProperty ("cmd", "zovo");
    o->setProperty ("name", juce::String::repeatedString ("ab", 16000000));
    const auto start = Clock::now();
    const auto reply = tc::livelink::request (juce::var (o), 400, peer.port());
    EXPECT_LT (msSince (start), 20000);
    EXPECT_TRUE (reply.reached);
    EXPECT_EQ (reply.error, "Couldn't send to Live");
}

TEST (LiveRequest, ANumberThatIsNotFiniteIsNeverSent)
{
    StandInPeer peer (answers ({ "{\"ok\":true}\n" }));
    auto* o = new juce::DynamicObject();
    o->setProperty ("cmd", "zovo");
    // The NaN sits two arrays deep, as in [[0.5, NaN]], so looking at the top-level properties
    // alone wouldn't find it. JSON has no way to write such a number.
    juce::Array<juce::var> pair { 0.5, std::numeric_limits<double>::quiet_NaN() };
    juce::Array<juce::var> markers { juce::var (pair) };
    o->setProperty ("markers", markers);
    const auto reply = tc::livelink::request (juce::var (o), 1000, peer.port());
    EXPECT_FALSE (reply.reached);
    EXPECT_EQ (reply.error, "Couldn't send to Live");
    // No connection was even opened, so the value is refused before the peer is contacted; that is
    // also why `reached` is false.
    EXPECT_EQ (peer.connections(), 0);
}

TEST (LiveRequest, AStoppedProbeReturnsWithinASecond)
{
    StandInPeer peer ([] (int fd, StandInPeer& p) { p.pause (10000); });
    const auto start = Clock::now();
    // The second argument is asked during the wait whether to stop. It turns true after 100 ms
    // while the peer would hold on for 10 s, so returning within 1 s shows that it is heeded. The
    // reply is the same as for a peer that stays silent.
    const auto reply = tc::livelink::hello (peer.port(), [start] { return msSince (start) > 100; });
    EXPECT_LT (msSince (start), 1000);
    EXPECT_TRUE (reply.reached);
    EXPECT_EQ (reply.error, "Live didn't answer");
}
} // namespace
