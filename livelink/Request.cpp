#include "livelink/Request.h"

#include "services/CheckedJson.h"
#include "text/Translations.h"
#include "livelink/PeerText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace tc::livelink
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int connectTimeoutMs = 800;
constexpr int roundMs = 200;
constexpr int pieceBytes = 4096;
constexpr size_t maxAnswerBytes = 1048576;
constexpr int maxReplyDepth = 64;
constexpr int maxErrorChars = 200;
constexpr int helloTimeoutMs = 4000;

bool finiteThroughout (const juce::var& v, int depth = 0)
{
    if (depth > maxReplyDepth)
        return false;
    if (v.isDouble())
        return std::isfinite ((double) v);
    if (const auto* array = v.getArray())
        return std::all_of (array->begin(), array->end(), [depth] (const juce::var& e) { return finiteThroughout (e, depth + 1); });
    if (auto* object = v.getDynamicObject())
        for (const auto& p : object->getProperties())
            if (! finiteThroughout (p.value, depth + 1))
                return false;
    return true;
}

bool stopped (const ShouldStop& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}

// Milliseconds to the deadline, for one waiting round.
int roundUntil (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return (int) std::clamp<long long> (left, 1, roundMs);
}

// A short write is carried on from where it stopped; only a write that fails, or no
// room to write before the deadline, gives up.
bool writeAll (juce::StreamingSocket& socket, const char* data, size_t size, Clock::time_point deadline,
               const ShouldStop& shouldStop)
{
    size_t done = 0;
    while (done < size)
    {
        if (Clock::now() >= deadline || stopped (shouldStop))
            return false;
        const int ready = socket.waitUntilReady (false, roundUntil (deadline));
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const int n = socket.write (data + done, (int) std::min<size_t> (pieceBytes, size - done));
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}
} // namespace

Reply request (const juce::var& message, int timeoutMs, int port, const ShouldStop& shouldStop)
{
    Reply reply;
    if (! finiteThroughout (message))
    {
        reply.error = tr ("Couldn't send to Live");
        return reply;
    }

    juce::StreamingSocket socket;
    if (! socket.connect ("127.0.0.1", port, connectTimeoutMs))
    {
        reply.error = tr ("Live isn't listening");
        return reply;
    }
    reply.reached = true;

    const auto line = juce::JSON::toString (message, true) + "\n";
    const auto bytes = line.toStdString();
    const auto timeout = std::chrono::milliseconds (std::max (timeoutMs, 0));
    if (! writeAll (socket, bytes.data(), bytes.size(), Clock::now() + timeout, shouldStop))
    {
        reply.error = tr ("Couldn't send to Live");
        return reply;
    }

    // The wait for the answer starts after the write, on a clock that never wraps.
    const auto deadline = Clock::now() + timeout;
    std::vector<char> buffer;
    size_t lineEnd = std::string::npos;
    bool peerEnded = false;
    char piece[pieceBytes];
    while (Clock::now() < deadline)
    {
        if (! socket.isConnected())
        {
            peerEnded = true;
            break;
        }
        if (stopped (shouldStop))
        {
            reply.error = tr ("Live didn't answer");
            return reply;
        }
        const int ready = socket.waitUntilReady (true, roundUntil (deadline));
        if (ready < 0)
        {
            peerEnded = true;
            break;
        }
        if (ready == 0)
            continue;
        const int n = socket.read (piece, pieceBytes, false);
        if (n <= 0)
        {
            peerEnded = true;
            break;
        }
        const auto before = buffer.size();
        buffer.insert (buffer.end(), piece, piece + n);
        if (buffer.size() > maxAnswerBytes)
        {
            reply.error = tr ("Live didn't answer");
            return reply;
        }
        // Only the new bytes are searched, in raw bytes: a character split between two
        // reads is decoded whole, once, below.
        const auto feed = std::find (buffer.begin() + (std::ptrdiff_t) before, buffer.end(), '\n');
        if (feed != buffer.end())
        {
            lineEnd = (size_t) (feed - buffer.begin());
            break;
        }
    }

    // A line still unfinished when the time ran out is no answer, however much of it came:
    // a peer that drips bytes must not pass for one that finished. Only a peer that closed
    // its side has said all it will.
    if (lineEnd == std::string::npos && ! peerEnded)
    {
        reply.error = tr ("Live didn't answer");
        return reply;
    }
    const size_t length = lineEnd != std::string::npos ? lineEnd : buffer.size();
    if (length == 0)
    {
        reply.error = tr ("Live didn't answer");
        return reply;
    }

    // The peer may be any local process: its line is checked (size, depth, UTF-8, numbers
    // JUCE's parser can't hold) before it is parsed; anything else is not JSON.
    json::parse (buffer.data(), length, reply.data, { (juce::int64) maxAnswerBytes, maxReplyDepth });

    if ((bool) reply.data["ok"])
        return reply;

    const auto* object = reply.data.getDynamicObject();
    if (object != nullptr && object->hasProperty ("error"))
        reply.error = peerText (object->getProperty ("error"), maxErrorChars);
    // An empty `error` must not read as success.
    if (reply.error.isEmpty())
        reply.error = tr ("Live said no");
    return reply;
}

Reply hello (int port, const ShouldStop& shouldStop)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("cmd", "hello");
    return request (juce::var (object), helloTimeoutMs, port, shouldStop);
}

} // namespace tc::livelink
