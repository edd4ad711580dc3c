/*
 * Follows an update check from start to finish: whether one is due, the request over HTTP, parsing
 * the answer, comparing versions, deciding what to tell the user, and opening a link. The rules
 * are plain functions tested with tables, while the transport and fetch tests talk to a local stub
 * server. The fetch test points the updater at that server through process-wide hooks, which have
 * to be reset at the end. The last test joins the pieces by handing results to the handler and
 * looking at the settings they leave.
 */
#include "services/Updates.h"

#include "services/Settings.h"
#include "services/UpdatesTransport.h"
#include "support/FakeOpener.h"
#include "support/StubServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
namespace u = tc::updates;
using tc::test::StubServer;

TEST (UpdatesDue, TheDueRule)
{
    const juce::int64 now = 1'700'000'000'000;
    const juce::int64 day = 86'400'000;
    struct Case
    {
        juce::String last;
        bool due;
    };
    // A check becomes due at exactly one day: now - day is due, and one millisecond less is not.
    // Text that is no usable time counts as never checked. A time in the future is due as well, so
    // a clock that was once set ahead cannot hold checks back until it catches up.
    const Case cases[] = {
        { "", true },
        { "abc", true },
        { "17000000000a0", true },
        { "1234567890123456", true }, // 16 digits
        { "-5", true },
        { "0", true },
        { juce::String (now + 1), true },        // in the future
        { juce::String (now - 1000), false },
        { " " + juce::String (now - 1000) + " ", false },
        { juce::String (now - day + 1), false },
        { juce::String (now - day), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (u::isDue (c.last, now), c.due) << c.last;

    juce::PropertySet store;
    store.setValue ("lastUpdateCheck", juce::String (now - 1000));
    EXPECT_FALSE (u::automaticCheckDue (store, now));
    store.setValue ("lastUpdateCheck", "");
    EXPECT_TRUE (u::automaticCheckDue (store, now));
    // The time alone would make a check due here, as the row above shows; the switch overrides it.
    store.setValue ("autoUpdateCheck", "0");
    EXPECT_FALSE (u::automaticCheckDue (store, now));
}

TEST (UpdatesParse, AnswerBodies)
{
    struct Case
    {
        juce::String body;
        u::Release expected;
    };
    // The version decides whether there is a release at all: when it is refused, the addresses are
    // dropped too. It is trimmed, may be a JSON number, and needs a dot, so 1.6 passes and "16"
    // does not. Addresses are taken as they stand, spaces included, and a missing one is empty.
    // The overlong version has 41 characters. The 20,000 nested brackets must give an empty
    // release without exhausting the stack.
    const Case cases[] = {
        { R"({"tactora":{"version":"1.6.0","page":"https://x/p","mac":"https://x/m","windows":"https://x/w"}})",
          { "1.6.0", "https://x/p", "https://x/m", "https://x/w" } },
        { R"({"tactora":{"version":" 1.6.0 ","page":" p "},"other":1})", { "1.6.0", " p ", "", "" } },
        { R"({"tactora":{"version":"1.6b"}})", {} },
        { R"({"tactora":{"version":"16"}})", {} },
        { R"({"tactora":{"version":1.6}})", { "1.6", "", "", "" } },
        { R"({"tactora":"1.6.0"})", {} },
        { R"({"other":{"version":"1.6.0"}})", {} },
        { "not json", {} },
        { "{\"tactora\":{\"version\":\"" + juce::String::repeatedString ("1.", 20) + "1\"}}", {} }, // overlong
        { juce::String::repeatedString ("[", 20000) + juce::String::repeatedString ("]", 20000), {} },
    };
    for (const auto& c : cases)
    {
        const auto r = u::parseAnswer (c.body);
        // One body is 40,000 characters long, so a failure message shows just the first 80.
        EXPECT_EQ (r.version, c.expected.version) << c.body.substring (0, 80);
        EXPECT_EQ (r.page, c.expected.page);
        EXPECT_EQ (r.mac, c.expected.mac);
        EXPECT_EQ (r.windows, c.expected.windows);
    }
}

TEST (UpdatesCompare, DottedComparison)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, not as text, so 1.10 is above 1.5.0. Missing and empty parts count
    // as zero, leading zeros are ignored, and so is the letter in "1.5a". Parts too long for an
    // integer must still be ordered down to their last digit.
    const Case cases[] = {
        { "1.10", "1.5.0", 1 },
        { "1.5", "1.5.0", 0 },
        { "2", "1.5.0", 1 },
        { "1.5.0", "1.5.1", -1 },
        { "1.5.01", "1.5.1", 0 },
        { "1..5", "1.0.5", 0 },
        { "1.5a", "1.5", 0 },
        { "1.99999999999999999999999999", "1.5", 1 }, // far past any integer type
        { "1.99999999999999999999999998", "1.99999999999999999999999999", -1 },
        { "", "0", 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (u::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the two versions must flip the sign, so each row tests both directions and
        // equal versions stay at 0.
        EXPECT_EQ (u::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdatesDecide, TheResult)
{
    // Taken from the program itself, so the rows for "already up to date" hold when the version
    // number changes.
    const auto running = u::runningVersion();
    const juce::String newer = "999.0";
    struct Case
    {
        bool ok;
        juce::String version;
        juce::String skipped;
        bool manual;
        u::Action expected;
    };
    // A skip covers just the version it names: having skipped 998.0 does not hide 999.0. A failed
    // check outranks any version that came with it. An answer without a version counts as up to
    // date, and only a manual check says so.
    const Case cases[] = {
        { true, newer, "", false, u::Action::showNotice },
        { true, newer, newer, false, u::Action::nothing },     // skipped, automatic
        { true, newer, newer, true, u::Action::showNotice },   // a manual check shows it anyway
        { true, newer, "998.0", false, u::Action::showNotice },
        { true, running, "", true, u::Action::tellLatest },
        { true, running, "", false, u::Action::nothing },
        { true, "", "", true, u::Action::tellLatest },
        { false, "", "", true, u::Action::tellUnreachable },
        { false, "", "", false, u::Action::nothing },
        { false, newer, "", false, u::Action::nothing },
    };
    for (const auto& c : cases)
        EXPECT_EQ (u::decide (c.ok, { c.version, {}, {}, {} }, c.skipped, c.manual), c.expected)
            << c.ok << " " << c.version << " " << c.skipped << " " << c.manual;

    EXPECT_TRUE (u::message (u::Action::tellLatest).contains (running));
    EXPECT_EQ (u::message (u::Action::tellUnreachable), "Couldn't reach the update server. Please try again later.");
}

TEST (UpdatesOpen, OnlyHttpsOnTheUpdateHost)
{
    const auto host = u::host();
    struct Case
    {
        juce::String address;
        bool allowed;
    };
    // The host may be in any case, but the scheme must be lower case. The refused addresses
    // include ones that merely contain the host, such as a longer domain that begins with it or a
    // path on another site, and ones that add a user name, a port or white space.
    const Case cases[] = {
        { "https://" + host + "/download/tactora.dmg", true },
        { "https://" + host, true },
        { "https://" + host.toUpperCase() + "/x?y#z", true },
        { "http://" + host + "/x", false },
        { "HTTPS://" + host + "/x", false },
        { "https://" + host + ".example.net/x", false },
        { "https://example.net/" + host, false },
        { "https://user@" + host + "/x", false },
        { "https://" + host + ":8443/x", false },
        { "https://" + host + "/a b", false },
        { "https://" + host + "/a\nb", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (u::mayOpen (c.address), c.allowed) << c.address;
    EXPECT_TRUE (u::open ("file:///etc/passwd").failed());
}

TEST (UpdatesOpen, TheNoticeLinksGoThroughTheOpenerAlone)
{
    tc::test::FakeOpener opener;
    // The "&" and "$(id)" would be interpreted if the address passed through a shell. They have to
    // reach the opener unchanged, within one argument.
    const auto allowed = "https://" + u::host() + "/notes?v=2.0&x=$(id)";
    EXPECT_TRUE (u::open (allowed).wasOk());
    EXPECT_TRUE (u::open ("https://example.net/notes").failed());
    EXPECT_TRUE (u::open ("http://" + u::host() + "/notes").failed());
    const std::vector<juce::StringArray> expected { juce::StringArray (allowed) };
    EXPECT_EQ (opener.waitForCalls (1), expected);
    EXPECT_EQ (opener.waitForCalls (2, 300), expected); // and nothing else, given the time
}

TEST (UpdatesTransport, AgainstAStubServer)
{
    using M = StubServer::Mode;
    struct Case
    {
        M mode;
        int status;
        bool failed;
    };
    // An HTTP error is still an answer, so a 500 carries its status and no transport error, and
    // neither an empty nor a non-JSON body is judged at this level. A refused redirect, an
    // oversized body and a stall give status 0 with an error text.
    const Case cases[] = {
        { M::json, 200, false },          { M::error500, 500, false }, { M::empty, 200, false },
        { M::notJson, 200, false },       { M::redirectToHttp, 0, true }, { M::oversized, 0, true },
        { M::stall, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.mode);
        StubServer server (c.mode);
        u::detail::Request request;
        request.url = server.base() + "/wp-json/qmr/v1/latest";
        request.allowPlainLoopback = true;
        // Ends the stalled request. The 5000 ms checked below leaves room for a slow machine but
        // still catches a request that ignores its deadline.
        request.deadlineMs = 1500;
        const auto start = juce::Time::getMillisecondCounter();
        const auto response = u::detail::get (request);
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        EXPECT_EQ (response.status, c.status);
        EXPECT_EQ (response.error.isNotEmpty(), c.failed) << response.error;
        // Exactly one request means there was no retry, not even after a failure.
        EXPECT_EQ (server.requests.load(), 1);
        EXPECT_TRUE (server.lastRequest.startsWith ("GET /wp-json/qmr/v1/latest HTTP/1.1"));
        EXPECT_TRUE (server.lastRequest.contains ("Accept: application/json"));
    }
}

TEST (UpdatesTransport, PlainHttpOnlyThroughTheTestHook)
{
    StubServer server (StubServer::Mode::json);
    u::detail::Request request;
    request.url = server.base() + "/wp-json/qmr/v1/latest";
    // The flag is off unless set, so plain HTTP is refused even to this machine.
    EXPECT_TRUE (u::detail::get (request).error.isNotEmpty());

    request.url = "http://example.com/";
    // The flag covers loopback addresses alone, so another host stays refused with it on.
    request.allowPlainLoopback = true;
    EXPECT_TRUE (u::detail::get (request).error.isNotEmpty());
    EXPECT_EQ (server.requests.load(), 0);
    EXPECT_TRUE (u::endpoint().startsWith ("https://"));
}

TEST (UpdatesFetch, ReachesTheCallbackOnTheMessageThread)
{
    tc::test::temporaryHome();
    juce::MessageManager::getInstance();
    struct Case
    {
        StubServer::Mode mode;
        bool ok;
        const char* version;
    };
    // An answer that is not JSON still counts as reached, with no version in it. An empty body
    // does not, although the transport reports no error for it, so fetch itself has to make that
    // distinction.
    const Case cases[] = {
        { StubServer::Mode::json, true, "999.0.1" },
        { StubServer::Mode::notJson, true, "" },
        { StubServer::Mode::error500, false, "" },
        { StubServer::Mode::empty, false, "" },
    };
    for (const auto& c : cases)
    {
        StubServer server (c.mode);
        // Each row has its own server, so the address has to be set again every time.
        u::detail::setBaseForTesting (server.base());
        u::detail::setDeadlineForTesting (1500);
        // The callback fills these locals by reference after fetch has returned, so the row has to
        // wait for it before they go out of scope.
        std::optional<std::pair<bool, u::Release>> result;
        bool onMessageThread = false;
        u::fetch ([&] (bool ok, u::Release r) {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            result = { ok, r };
        });
        ASSERT_TRUE (tc::test::pumpUntil ([&] { return result.has_value(); }, 5000));
        EXPECT_TRUE (onMessageThread);
        EXPECT_EQ (result->first, c.ok);
        EXPECT_EQ (result->second.version, c.version);
    }
    // Without this, later fetches in the same process would go to a server that no longer exists.
    u::detail::setBaseForTesting ({});
    u::detail::setDeadlineForTesting (15000);
}

TEST (UpdatesResult, RecordsAndShowsTheNotice)
{
    tc::test::temporaryHome();
    juce::MessageManager::getInstance();
    auto& store = tc::appSettings();
    // Both keys influence the checks below: an old time would defeat the test for absence, and an
    // old skip could hide the notice.
    store.removeValue ("lastUpdateCheck");
    store.removeValue ("skippedVersion");

    juce::Component owner;
    std::optional<u::Release> shown;
    const u::Release release { "999.0", "", "https://x/m", "" };

    u::handleResult (false, {}, false, &owner, [&] (const u::Release& r) { shown = r; });
    EXPECT_FALSE (store.containsKey ("lastUpdateCheck")); // not reached: check again next start
    EXPECT_FALSE (shown);

    u::handleResult (true, release, false, &owner, [&] (const u::Release& r) { shown = r; });
    // The exact time cannot be known here, so it is enough that the stored text is a whole number.
    EXPECT_TRUE (tc::settings::integerFromText (store.getValue ("lastUpdateCheck")).has_value());
    ASSERT_TRUE (shown);
    EXPECT_EQ (shown->mac, "https://x/m");

    u::skip (release);
    // Read through a second store: the skip must be on disk as soon as skip returns, not after the
    // delayed save.
    EXPECT_EQ (tc::app::detail::makeSettingsStore (tc::settingsFile())->getValue ("skippedVersion"), "999.0");
    // Still holds the release shown before, which would look like a second notice.
    shown.reset();
    u::handleResult (true, release, false, &owner, [&] (const u::Release& r) { shown = r; });
    EXPECT_FALSE (shown);
    // The result is also accepted without an owner component. The version is still skipped at this
    // point, so no notice is due here either.
    u::handleResult (true, release, false, nullptr, [&] (const u::Release& r) { shown = r; });
    EXPECT_FALSE (shown);
}
} // namespace
