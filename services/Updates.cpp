/*
 * Asks the update server for the newest release and decides what the user is told. check runs
 * fetch, which works on its own thread and posts the result to the message thread, where
 * handleResult stores the time, gets an Action from decide and shows a notice or a message box.
 * scheduleAutomaticCheck enters the same path later, when the stored time says a check is due. The
 * test base and the deadline are shared between threads, one behind a mutex, the other atomic.
 */
#include "services/Updates.h"

#include "services/CheckedJson.h"
#include "services/Settings.h"
#include "text/Translations.h"
#include "services/UpdatesTransport.h"
#include "platform/Opener.h"

#include <atomic>
#include <mutex>

namespace tc::updates
{
namespace
{
constexpr int maxVersionLength = 32;
constexpr juce::int64 maxAnswerBytes = 1 << 20;
constexpr juce::int64 day = 86'400'000;

std::mutex testBaseLock;
juce::String testBase; // guarded by testBaseLock
std::atomic<int> deadlineMs { 15000 };

// The leading digits of one part, without leading zeros: compared by length, then by text,
// they order like the numbers they write, however long.
std::string leadingNumber (const juce::String& part)
{
    // "007b" gives "7", while "0", "beta" and an empty part all give an empty string, so a missing
    // part counts as zero.
    std::string digits;
    for (auto p = part.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
        if (! (digits.empty() && *p == '0'))
            digits += (char) *p;
    return digits;
}

juce::String currentBase()
{
    const std::lock_guard<std::mutex> lock (testBaseLock);
    return testBase;
}
} // namespace

juce::String runningVersion() { return TACTORA_VERSION; }
juce::String host() { return TACTORA_UPDATE_HOST; }
juce::String makerSite() { return "https://" + host() + "/"; }
juce::String endpoint() { return "https://" + host() + "/wp-json/qmr/v1/latest"; }

// Text that cannot be a time counts as due, so a damaged entry leads to a check instead of
// blocking it.
bool isDue (const juce::String& lastCheck, juce::int64 nowMs)
{
    const auto t = lastCheck.trim();
    if (t.isEmpty() || t.length() > 15 || ! t.containsOnly ("0123456789"))
        return true;
    const auto last = settings::integerFromText (t);
    if (! last || *last <= 0)
        return true;
    // A stamp of 1,000,000 falls due at 87,400,000, exactly one day on. A negative age means the
    // clock now stands before the stamp, and waiting for it to catch up could take very long.
    const auto age = nowMs - (juce::int64) *last;
    return age < 0 || age >= day;
}

bool automaticCheckDue (const juce::PropertySet& store, juce::int64 nowMs)
{
    return settings::autoUpdateCheck (store) && isDue (store.getValue ("lastUpdateCheck", {}), nowMs);
}

Release parseAnswer (const juce::String& body)
{
    Release r;
    juce::var json;
    if (json::parse (body, json, { maxAnswerBytes, 64 }).failed())
        return r;
    const auto tactora = json.getProperty ("tactora", {});
    if (! tactora.isObject())
        return r;
    // A missing member becomes an empty string; a number becomes its text.
    auto member = [&tactora] (const char* name) {
        const auto v = tactora.getProperty (name, {});
        return v.isVoid() || v.isUndefined() ? juce::String() : v.toString();
    };
    r.version = member ("version").trim();
    r.page = member ("page");
    r.mac = member ("mac");
    r.windows = member ("windows");
    // Only the version is blanked, the links stay. "2.1" passes, "2" has no dot and "2.1b" has a
    // letter. decide takes a blank version as nothing newer.
    if (r.version.length() > maxVersionLength || ! r.version.containsOnly ("0123456789.")
        || ! r.version.containsChar ('.'))
        r.version = {};
    return r;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto pa = juce::StringArray::fromTokens (a, ".", {});
    const auto pb = juce::StringArray::fromTokens (b, ".", {});
    // StringArray gives an empty string past its end, so 1.2 equals 1.2.0. For 1.10 against 1.9
    // the second parts are "10" and "9", and the longer text wins.
    for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
    {
        const auto x = leadingNumber (pa[i]);
        const auto y = leadingNumber (pb[i]);
        if (x.size() != y.size())
            return x.size() > y.size() ? 1 : -1;
        if (const auto c = x.compare (y); c != 0)
            return c > 0 ? 1 : -1;
    }
    return 0;
}

Action decide (bool ok, const Release& release, const juce::String& skippedVersion, bool manual)
{
    const bool newer = ok && release.version.isNotEmpty()
                    && compareVersions (release.version.trim(), runningVersion()) > 0;
    // A manual check shows the notice even for the skipped version. The skip holds for that one
    // version text, so a later release is announced again.
    if (newer)
        return (skippedVersion != release.version || manual) ? Action::showNotice : Action::nothing;
    if (! manual)
        return Action::nothing;
    return ok ? Action::tellLatest : Action::tellUnreachable;
}

juce::String message (Action action)
{
    if (action == Action::tellLatest)
        return tr ("You have the latest version of Tactora (%1).", runningVersion());
    if (action == Action::tellUnreachable)
        return tr ("Couldn't reach the update server. Please try again later.");
    return {};
}

void fetch (std::function<void (bool ok, Release release)> done)
{
    detail::Request request;
    request.url = endpoint();
    if (const auto base = currentBase(); base.isNotEmpty())
    {
        request.url = base + "/wp-json/qmr/v1/latest";
        request.allowPlainLoopback = true;
    }
    request.deadlineMs = deadlineMs.load();

    // The request is copied into the lambda, so changing the test settings later does not touch a
    // request under way.
    juce::Thread::launch ([request, done = std::move (done)] {
        const auto response = detail::get (request);
        const bool ok = response.status == 200 && response.body.isNotEmpty();
        const auto release = ok ? parseAnswer (response.body) : Release();
        // Dropped when the message loop has already stopped.
        juce::MessageManager::callAsync ([done, ok, release] { done (ok, release); });
    });
}

void handleResult (bool ok, const Release& release, bool manual, juce::Component* owner,
                   const std::function<void (const Release&)>& showNotice)
{
    if (owner == nullptr)
        return;
    // Stored even when the answer names nothing newer. A failed attempt keeps the old stamp, so it
    // does not put off the next automatic check.
    if (ok)
        writeSetting ("lastUpdateCheck", juce::String (juce::Time::currentTimeMillis()));

    const auto action = decide (ok, release, appSettings().getValue ("skippedVersion", {}), manual);
    if (action == Action::showNotice)
    {
        if (showNotice)
            showNotice (release);
    }
    else if (action != Action::nothing)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, tr ("Updates"), message (action),
                                                {}, owner);
    }
}

void check (bool manual, juce::Component* owner, std::function<void (const Release&)> showNotice)
{
    // The pointer is tested only when the result arrives on the message thread, and is null once
    // the owner has been deleted.
    fetch ([target = juce::Component::SafePointer<juce::Component> (owner), manual,
            showNotice = std::move (showNotice)] (bool ok, Release release) {
        if (auto* o = target.getComponent())
            handleResult (ok, release, manual, o, showNotice);
    });
}

void scheduleAutomaticCheck (juce::Component* owner, std::function<void (const Release&)> showNotice)
{
    if (! automaticCheckDue (appSettings(), juce::Time::currentTimeMillis()))
        return;
    juce::Timer::callAfterDelay (3000, [target = juce::Component::SafePointer<juce::Component> (owner),
                                        showNotice = std::move (showNotice)] {
        if (auto* o = target.getComponent())
            check (false, o, showNotice);
    });
}

void skip (const Release& release)
{
    writeSetting ("skippedVersion", release.version);
}

bool mayOpen (const juce::String& address)
{
    if (address.length() > 2048 || ! address.startsWith ("https://"))
        return false;
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f)
            return false;
    const auto rest = address.substring (8);
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);
    return authority.equalsIgnoreCase (host());
}

juce::Result open (const juce::String& address)
{
    if (! mayOpen (address))
        return juce::Result::fail (tr ("This address cannot be opened: %1", address));
    return platform::openAddress (address);
}

juce::String releaseLink (const Release& release)
{
    return mayOpen (release.page) ? release.page : makerSite();
}

namespace detail
{
void setBaseForTesting (const juce::String& base)
{
    const std::lock_guard<std::mutex> lock (testBaseLock);
    // The added slash lets a base without a port pass the loopback test. It is not stored, because
    // fetch appends a path that starts with one.
    testBase = isLoopbackHttp (base + "/") ? base : juce::String();
}

void setDeadlineForTesting (int milliseconds) { deadlineMs = milliseconds; }
} // namespace detail

} // namespace tc::updates
