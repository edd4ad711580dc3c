#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace tc::test
{

/** A one-thread HTTP server on 127.0.0.1, on a port of its own, that answers every request
    the same way. */
class StubServer
{
public:
    enum class Mode { json, error500, empty, notJson, redirectToHttp, oversized, stall };

    /** `json` is the body of the json mode's 200 answer. */
    explicit StubServer (Mode m,
                         juce::String json = R"({"tactora":{"version":"999.0.1","page":"","mac":"m"}})");
    ~StubServer();
    StubServer (const StubServer&) = delete;
    StubServer& operator= (const StubServer&) = delete;

    juce::String base() const { return "http://127.0.0.1:" + juce::String (port); }
    std::atomic<int> requests { 0 };
    juce::String lastRequest; // read after the request has finished

private:
    void serve();
    juce::String replyFor() const;

    Mode mode;
    juce::String jsonBody;
    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

} // namespace tc::test
