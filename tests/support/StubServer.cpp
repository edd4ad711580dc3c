/*
 * Answers HTTP on a loopback socket from a single thread, one connection at a time. The
 * constructor binds the port before it starts the thread, so base() is valid once it returns.
 * serve() then reads a request, counts it and writes the mode's fixed reply, until the destructor
 * sets stopping and closes the listener.
 */
#include "support/StubServer.h"

namespace tc::test
{
namespace
{
// Reads until the blank line that ends the headers and doesn't wait for a body. After 2 s of
// silence or a closed connection it returns what has arrived.
juce::String readRequest (juce::StreamingSocket& s)
{
    juce::String text;
    char buffer[1024];
    for (int i = 0; i < 64 && ! text.contains ("\r\n\r\n"); ++i)
    {
        if (s.waitUntilReady (true, 2000) != 1)
            break;
        const auto n = s.read (buffer, sizeof (buffer), false);
        if (n <= 0)
            break;
        text += juce::String::fromUTF8 (buffer, n);
    }
    return text;
}
} // namespace

StubServer::StubServer (Mode m, juce::String json) : mode (m), jsonBody (std::move (json))
{
    listener.createListener (0, "127.0.0.1");
    port = listener.getBoundPort();
    thread = std::thread ([this] { serve(); });
}

StubServer::~StubServer()
{
    stopping = true;
    // Wakes a thread blocked in waitForNextConnection(); without it join() could wait forever.
    listener.close();
    thread.join();
}

void StubServer::serve()
{
    while (! stopping)
    {
        std::unique_ptr<juce::StreamingSocket> s (listener.waitForNextConnection());
        if (s == nullptr)
            return;
        lastRequest = readRequest (*s);
        ++requests;
        const auto reply = replyFor();
        // Only stall gives an empty string: Mode::empty still sends its headers.
        if (reply.isEmpty())
        {
            // Stall: hold the connection open and say nothing, for at most ten seconds.
            for (int i = 0; i < 1000 && ! stopping; ++i)
                juce::Thread::sleep (10);
            continue;
        }
        s->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
    }
}

juce::String StubServer::replyFor() const
{
    auto answer = [] (const juce::String& status, const juce::String& body, const juce::String& extra = {}) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8())
             + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    };
    switch (mode)
    {
        case Mode::json: return answer ("200 OK", jsonBody);
        case Mode::error500: return answer ("500 Internal Server Error", "oops");
        case Mode::empty: return answer ("200 OK", "");
        case Mode::notJson: return answer ("200 OK", "<html>hello</html>");
        case Mode::redirectToHttp: return answer ("302 Found", "", "Location: " + base() + "/elsewhere\r\n");
        case Mode::oversized: return answer ("200 OK", juce::String::repeatedString ("x", 70 * 1024));
        case Mode::stall: return {};
    }
    return {};
}

} // namespace tc::test
