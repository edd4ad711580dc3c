#pragma once

#include <juce_core/juce_core.h>

namespace tc::updates::detail
{

/** One GET of the update endpoint. */
struct Request
{
    juce::String url;
    /** Only loopback test servers are reached over plain http; the product uses https. */
    bool allowPlainLoopback = false;
    int connectTimeoutMs = 5000;
    /** The whole exchange, redirects included, ends by then. */
    int deadlineMs = 15000;
    int maxRedirects = 5;
    size_t maxBytes = 64 * 1024;
};

struct Response
{
    int status = 0;      // 0 when no answer came
    juce::String body;   // UTF-8 text of the answer
    juce::String error;  // empty when an answer came
};

/** Sends the request and reads the answer; redirects stay on https (or, for a test server,
    plain loopback), an answer over maxBytes is an error. Blocks for at most the deadline;
    any thread. */
Response get (const Request& request);

/** True for http://127.0.0.1 addresses, the only plain ones a test may use. */
bool isLoopbackHttp (const juce::String& url);

} // namespace tc::updates::detail
