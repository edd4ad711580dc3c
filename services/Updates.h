#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tc::updates
{

/** The newest published release, as the update server describes it. */
struct Release
{
    juce::String version; // digits and dots, at least one dot; empty when missing or malformed
    juce::String page;    // release notes
    juce::String mac;     // macOS download
    juce::String windows; // Windows download
};

/** The running version (the application's version). */
juce::String runningVersion();

/** The update server's host, a build setting. */
juce::String host();

/** The maker's web site: https://<host>/ */
juce::String makerSite();

/** https://<host>/wp-json/qmr/v1/latest */
juce::String endpoint();

/** Whether the automatic check is due, given the trimmed "lastUpdateCheck" text and now
    in milliseconds since 1970: due when the text is empty, over 15 characters, not all
    digits, 0, in the future, or at least 24 hours old. */
bool isDue (const juce::String& lastCheck, juce::int64 nowMs);

/** "autoUpdateCheck" is on and the check is due. */
bool automaticCheckDue (const juce::PropertySet& store, juce::int64 nowMs);

/** The release in an answer body; malformed text or a missing "tactora" object give an
    empty release, and a version that is not digits with dots, or is overlong, is empty. */
Release parseAnswer (const juce::String& body);

/** The dotted comparison: -1, 0 or 1 as a is older, equal or newer than b. Each part
    counts by its leading digits (none: 0); numbers of any length compare exactly. */
int compareVersions (const juce::String& a, const juce::String& b);

/** What a finished check leads to. */
enum class Action
{
    nothing,
    showNotice,      // a newer release: the main window's notice
    tellLatest,      // manual check, nothing newer
    tellUnreachable  // manual check, server not reached
};

Action decide (bool ok, const Release& release, const juce::String& skippedVersion, bool manual);

/** The message box text for tellLatest and tellUnreachable. */
juce::String message (Action action);

/** Starts the request on a short-lived thread; `done` is called on the message thread
    with whether the server answered 200 with a body, and the release it named. Not called
    when the message loop has stopped. */
void fetch (std::function<void (bool ok, Release release)> done);

/** The result handler: records a reached server in "lastUpdateCheck", then shows the notice
    through `showNotice` or tells the user in a message box over `owner`, as decide() says.
    Nothing happens when `owner` is gone. Message thread. */
void handleResult (bool ok, const Release& release, bool manual, juce::Component* owner,
                   const std::function<void (const Release&)>& showNotice);

/** fetch() with handleResult(), while `owner` exists. */
void check (bool manual, juce::Component* owner, std::function<void (const Release&)> showNotice);

/** When the automatic check is due, checks 3000 ms later if `owner` still exists. */
void scheduleAutomaticCheck (juce::Component* owner, std::function<void (const Release&)> showNotice);

/** The skip link's handler: stores the release's version as "skippedVersion", at once. */
void skip (const Release& release);

/** Whether an address from the server may be opened: https on the update server's host,
    with nothing odd in it. */
bool mayOpen (const juce::String& address);

/** Opens an address that mayOpen allows in the browser (platform/Opener.h); anything else
    fails with a translated text and starts nothing. */
juce::Result open (const juce::String& address);

/** What the notice's DOWNLOAD and WHAT'S NEW open: the release notes page when open()
    allows it, else the maker's site. The answer has no Linux download, and the macOS one
    is never opened here. */
juce::String releaseLink (const Release& release);

namespace detail
{
/** Makes fetch() ask a plain-http loopback server instead of the update server; an empty
    text, or any other address, goes back to the update server. For tests only. */
void setBaseForTesting (const juce::String& base);

/** The total time a fetch() may take; tests shorten it. */
void setDeadlineForTesting (int milliseconds);
} // namespace detail

} // namespace tc::updates
