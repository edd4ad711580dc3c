#pragma once

#include "services/Updates.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tc
{

/** The main window's one-line banner for a newer release: "Tactora x.y is available." with
    DOWNLOAD, WHAT'S NEW (only when the release has a notes page) and a skip square. Hidden
    until announce(). The links open in the browser through tc::updates::open, so only https
    addresses on the update server leave the program. Message thread. */
class UpdateNotice : public juce::Component
{
public:
    UpdateNotice();

    /** Called by the skip square, after the notice hid itself, with the notice's release;
        the main window stores the version there (tc::updates::skip). */
    std::function<void (const updates::Release&)> onSkip;

    updates::Release release;
    juce::TextButton download, whatsNew, skip { "x" };

    /** Takes the release, shows WHAT'S NEW only when it has a page, shows the notice and lays
        it out. The owner then makes room for it. */
    void announce (const updates::Release& newer);

    /** Captions and tooltips in the current language. */
    void applyLanguage();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the banner's parts go on a notice of w x h: laid out from the right, the skip
        square, DOWNLOAD, then WHAT'S NEW when shown; the text up to 8 px before the leftmost
        button. */
    struct Layout
    {
        juce::Rectangle<int> skip, download, whatsNew;
        juce::Rectangle<float> text;
    };
    static Layout layout (int w, int h, bool withWhatsNew);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotice)
};

} // namespace tc
