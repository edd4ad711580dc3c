/*
 * Performs one blocking GET with libcurl and turns the outcome into a Response. get checks the
 * scheme, sets up a handle of its own for the call and lets write collect the body in a Sink on
 * its stack, so calls on different threads share only curl's global initialisation. Failures come
 * back as error text with status 0.
 */
#include "services/UpdatesTransport.h"

#include <curl/curl.h>

namespace tc::updates::detail
{
namespace
{
struct Sink
{
    std::string data;
    size_t maxBytes = 0;
    bool tooLarge = false;
};

size_t write (char* ptr, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<Sink*> (user);
    const auto n = size * count;
    // The limit is inclusive: with 65,536 an answer of exactly that size passes and one more byte
    // stops it.
    if (sink.data.size() + n > sink.maxBytes)
    {
        sink.tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    sink.data.append (ptr, n);
    return n;
}

void initialiseOnce()
{
    // A local static is initialised once even when several threads arrive together, as concurrent
    // fetches may.
    static const bool done = [] { return curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    juce::ignoreUnused (done);
}
} // namespace

bool isLoopbackHttp (const juce::String& url)
{
    return url.startsWith ("http://127.0.0.1:") || url.startsWith ("http://127.0.0.1/");
}

Response get (const Request& request)
{
    Response response;
    const bool plain = request.allowPlainLoopback && isLoopbackHttp (request.url);
    if (! plain && ! request.url.startsWith ("https://"))
    {
        response.error = "not an https address";
        return response;
    }

    initialiseOnce();
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
    if (curl == nullptr)
    {
        response.error = "no HTTP client";
        return response;
    }

    Sink sink;
    sink.maxBytes = request.maxBytes;
    curl_slist* headers = curl_slist_append (nullptr, "Accept: application/json");
    // curl keeps the pointer and does not copy the list, so the list must live until the transfer
    // has ended.
    const std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)> headerList (headers, &curl_slist_free_all);

    auto* c = curl.get();
    const auto url = request.url.toStdString();
    const char* protocols = plain ? "http" : "https";
    // The chain stops at the first refused option, and nothing is sent then. The casts are needed
    // because curl_easy_setopt is variadic and reads a long. CURLOPT_NOSIGNAL keeps timeouts from
    // using signals, which do not suit a threaded program.
    bool set = curl_easy_setopt (c, CURLOPT_URL, url.c_str()) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK
            // A redirect never leaves https, not even from a test server.
            && curl_easy_setopt (c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_MAXREDIRS, (long) request.maxRedirects) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_CONNECTTIMEOUT_MS, (long) request.connectTimeoutMs) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_TIMEOUT_MS, (long) request.deadlineMs) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_HTTPHEADER, headers) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_WRITEFUNCTION, &write) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_WRITEDATA, &sink) == CURLE_OK
            && curl_easy_setopt (c, CURLOPT_USERAGENT, "Tactora") == CURLE_OK;
    if (! set)
    {
        response.error = "HTTP client refused its options";
        return response;
    }

    const auto code = curl_easy_perform (c);
    // Tested before code, which would only report a general write error here.
    if (sink.tooLarge)
    {
        response.error = "answer too large";
        return response;
    }
    if (code != CURLE_OK)
    {
        response.error = curl_easy_strerror (code);
        return response;
    }

    long status = 0;
    curl_easy_getinfo (c, CURLINFO_RESPONSE_CODE, &status);
    response.status = (int) status;
    // JUCE's strings overrun malformed UTF-8: such an answer is no answer.
    if (juce::CharPointer_UTF8::isValidString (sink.data.data(), (int) sink.data.size()))
        response.body = juce::String::fromUTF8 (sink.data.data(), (int) sink.data.size());
    // An HTTP error such as 404 also ends here, with its status and no error text. Malformed UTF-8
    // leaves the body empty, which fetch counts as a failure.
    return response;
}

} // namespace tc::updates::detail
