// Renders every drawing routine and control state of the look, the main window in its
// states, and its LAUNCH panel with the send's statuses and boxes, in each interface
// language, into PNG files for the eye: tactora-gallery OUTDIR (run under xvfb-run -a).
#include "text/Translations.h"
#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "space/GearButton.h"
#include "space/LookAndFeel.h"
#include "space/OneButton.h"
#include "BatchPictures.h"
#include "DialogPictures.h"
#include "LivePictures.h"
#include "MainWindowPictures.h"
#include "SavePictures.h"
#include "WarpPictures.h"
#include "WavePictures.h"
#include "support/WindowManagerAtoms.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace tc::space;

// Captions in the four languages, so the gallery shows each face even before the
// translation table holds these keys.
struct Caption
{
    // In the order of languageCodes, as UTF-8.
    const char* text[4];
};

const Caption open { { "OPEN", "ABRIR", "打开", "開く" } };
const Caption play { { "PLAY", "PLAY", "播放", "再生" } };
const Caption quit { { "QUIT TACTORA", "SALIR DE TACTORA", "退出 TACTORA", "TACTORAを終了" } };
const Caption keep { { "KEEP THE BATCH", "MANTENER EL LOTE", "保留批量", "バッチを残す" } };
const Caption cancelled { { "Cancelled", "Cancelado", "已取消", "キャンセルしました" } };
const Caption question { { "Quit Tactora?", "¿Salir de Tactora?", "退出 Tactora？", "Tactoraを終了しますか？" } };
const Caption settings { { "Settings...", "Ajustes...", "设置...", "設定..." } };
// The position is the language number used throughout: it picks the caption, goes to
// setCurrentLanguage() and, plus one, is the id in the language menu.
const char* const languageCodes[] = { "en", "es", "zh", "ja" };

// `language` must be 0 to 3. The captions hold characters beyond ASCII, so they can't go through
// String's plain constructor.
juce::String say (const Caption& c, int language)
{
    return juce::String::fromUTF8 (c.text[language]);
}

// Writes a small heading whose box starts at x, y. It leaves its own colour and font set in `g`,
// so code that draws afterwards must choose its own.
void label (juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setColour (colours::dim);
    g.setFont (font (11.0f));
    g.drawText (text, juce::Rectangle<float> (x, y, 1100.0f, 14.0f), juce::Justification::centredLeft, false);
}

// Paints a component that is in no window. The origin moves first, so that the clip, given in the
// component's own coordinates, lands on the right spot; the saved state undoes both on return.
void paintAt (juce::Graphics& g, juce::Component& c, int x, int y)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (x, y);
    g.reduceClipRegion (c.getLocalBounds());
    c.paintEntireComponent (g, true);
}

// A canvas filled with one opaque dark colour. The software image type keeps the pixels in
// ordinary memory, so drawing needs no window.
juce::Image sheet (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF111316));
    return image;
}

// Returns false if the file can't be opened or the PNG can't be written; the callers count that
// and carry on.
bool save (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream on an existing file writes on from its end, so a picture left by an
    // earlier run would stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// The drawing functions called directly, without components. Only the captions depend on the
// language.
juce::Image routines (int language)
{
    auto image = sheet (1200, 860);
    juce::Graphics g (image);

    label (g, "drawScrew r = 1.5, 2, 2.6, 3, 6, 12", 20, 10);
    float x = 30;
    for (const auto r : { 1.5f, 2.0f, 2.6f, 3.0f, 6.0f, 12.0f })
    {
        drawScrew (g, { x, 50 }, r);
        // The step grows with the screw just drawn, which keeps gaps between them: the centres run
        // 30, 51, 73, 96.2, 120.2 and 150.2.
        x += 2 * r + 18;
    }

    label (g, "drawRing alpha 0, 0.3, 1; thin and tiny", 300, 10);
    drawRing (g, { 340, 60 }, 30, 6, 0.0f);
    drawRing (g, { 420, 60 }, 30, 6, 0.3f);
    drawRing (g, { 500, 60 }, 30, 6, 1.0f);
    drawRing (g, { 570, 60 }, 20, 1.5f, 1.0f);
    drawRing (g, { 610, 60 }, 4, 1.0f, 1.0f);

    label (g, "the logo", 680, 10);
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::QuillmoorLogo_png, BinaryData::QuillmoorLogo_pngSize);
    g.drawImage (logo, juce::Rectangle<float> (680, 28, 96, 96));
    g.drawImage (logo, juce::Rectangle<float> (790, 28, 24, 24));
    g.drawImage (logo, juce::Rectangle<float> (830, 28, 16, 16));

    label (g, "drawGlowText glow 0, 1, 3, 10 (font / brand)", 20, 130);
    float y = 150;
    // One row for each glow, 36 px apart from y = 150 to 258, with the translated caption on the
    // left and the brand lettering on the right.
    for (const auto glow : { 0.0f, 1.0f, 3.0f, 10.0f })
    {
        drawGlowText (g, say (play, language) + " 128.00", { 20, y, 260, 30 }, 22, colours::gold,
                      juce::Justification::centredLeft, glow, false);
        drawGlowText (g, "TACTORA 4/4", { 300, y, 260, 30 }, 22, colours::green, juce::Justification::centredLeft, glow, true);
        y += 36;
    }
    drawGlowText (g, say (cancelled, language), { 600, 150, 200, 20 }, 9, colours::alert,
                  juce::Justification::centredLeft, 2, false);

    label (g, "drawMetal: plate, h = 4, corner >= w, brightness 0.6/1.3, same size elsewhere", 20, 300);
    drawMetal (g, { 20, 320, 200, 60 }, 6, 1.0f);
    drawMetal (g, { 240, 320, 120, 4 }, 2, 1.0f);
    drawMetal (g, { 380, 320, 10, 60 }, 12, 1.0f);
    drawMetal (g, { 410, 320, 120, 60 }, 6, 0.6f);
    drawMetal (g, { 550, 320, 120, 60 }, 6, 1.3f);
    // The size, corner and brightness of the first plate, but further right and 1 px lower, so
    // that a difference between the two would come from the position.
    drawMetal (g, { 690, 321, 200, 60 }, 6, 1.0f);

    label (g, "drawBay with title, without, 18 px wide, tiny", 20, 400);
    drawBay (g, { 20, 420, 300, 160 }, say (open, language), colours::green);
    drawBay (g, { 340, 420, 200, 160 }, {}, colours::gold);
    drawBay (g, { 560, 420, 18, 80 }, "X", colours::alert);
    drawBay (g, { 600, 420, 30, 30 }, {}, colours::orange);
    drawBay (g, { 650, 420, 160, 160 }, say (settings, language), colours::alert);

    label (g, "drawScreen, small screen; drawGrain at 0.7 over the right half", 20, 600);
    drawScreen (g, { 20, 620, 400, 200 });
    drawScreen (g, { 440, 620, 40, 40 });
    drawScreen (g, { 500, 620, 300, 200 });
    // The grain comes last because it has to lie over what is already drawn. It covers x from 600
    // to 1200 at full height and leaves the left half as a comparison.
    drawGrain (g, { 600, 0, 600, 860 }, 0.7f);
    return image;
}

// A table of three kinds by seven states, then small sizes, then kinds and colours that should
// fall together. Each button exists just long enough to be painted.
juce::Image buttons (int language, LookAndFeel& look)
{
    auto image = sheet (1200, 700);
    juce::Graphics g (image);

    const char* const states[] = { "off", "on", "highlighted", "down", "disabled", "disabled on", "disabled highl." };
    const char* const kinds[] = { "key", "engage", "launch" };
    const Caption* captions[] = { &open, &play, &quit };
    const juce::Colour colours[] = { juce::Colour (0xCC1D2024), colours::gold, colours::alert };

    // A component counts as disabled when its parent is, so a button put in here paints as
    // disabled while its own enabled flag stays untouched.
    juce::Component disabledParent;
    disabledParent.setEnabled (false);
    for (int k = 0; k < 3; ++k)
    {
        // The engage button is a 110 px square, the others are 150 x 48. Columns are 165 px apart
        // and rows 160 px, so the widest button leaves a gap of 15 px.
        const int w = k == 1 ? 110 : 150, h = k == 1 ? 110 : 48;
        const int y = 30 + k * 160;
        label (g, juce::String (kinds[k]) + (k == 0 ? " (no colour of its own)" : " (own colour)"), 10, (float) y - 20);
        for (int s = 0; s < 7; ++s)
        {
            juce::TextButton b (say (*captions[k], language));
            b.setLookAndFeel (&look);
            // The look picks its drawing by this property, so it has to be set before the button
            // is painted.
            b.getProperties().set ("kind", kinds[k]);
            b.setColour (juce::TextButton::buttonColourId, colours[k]);
            b.setBounds (0, 0, w, h);
            // The numbers follow states[]: 1 and 5 are on, 2 and 6 highlighted, 3 is down, and 4
            // to 6 are disabled. State 5 is therefore both on and disabled.
            b.setToggleState (s == 1 || s == 5, juce::dontSendNotification);
            if (s == 2 || s == 6)
                b.setState (juce::Button::buttonOver);
            if (s == 3)
                b.setState (juce::Button::buttonDown);
            if (s >= 4)
                disabledParent.addAndMakeVisible (b);
            paintAt (g, b, 10 + s * 165, y);
            label (g, states[s], 10.0f + (float) s * 165.0f, (float) (y + h + 2));
            // Takes the button out again before it goes out of scope. For states 0 to 3 it was
            // never a child, and the call does nothing.
            disabledParent.removeChildComponent (&b);
        }
    }

    label (g, "small sizes: key 40x20, 24x14, 8x8; engage 40, 20; launch 60x24, 14x14; captions that shrink", 10, 510);
    struct Small
    {
        const char* kind;
        int w, h;
        bool on;
        const Caption* caption;
    };
    // No colour is set for these, so they show the look's default button colour. The last three
    // have long captions in little room.
    const Small smalls[] = { { "key", 40, 20, false, &open }, { "key", 24, 14, true, &open }, { "key", 8, 8, false, &open },
                             { "engage", 40, 40, false, &play }, { "engage", 20, 20, true, &play },
                             { "launch", 60, 24, false, &quit }, { "launch", 14, 14, false, &quit },
                             { "key", 90, 40, false, &keep }, { "launch", 120, 40, false, &keep },
                             { "key", 150, 40, true, &question } };
    int x = 10;
    for (const auto& s : smalls)
    {
        juce::TextButton b (say (*s.caption, language));
        b.setLookAndFeel (&look);
        b.getProperties().set ("kind", s.kind);
        b.setToggleState (s.on, juce::dontSendNotification);
        b.setBounds (0, 0, s.w, s.h);
        paintAt (g, b, x, 530);
        // Each button moves the next by its own width plus 14 px: the first three start at 10, 64
        // and 102.
        x += s.w + 14;
    }

    label (g, "an unknown kind draws as key; kind 'key' set to amber and to the marker colour look alike", 10, 600);
    x = 10;
    // All three are switched on and have the same size and caption, so what differs between them
    // comes from the kind or the colour.
    for (const auto& [kind, colour] : { std::pair<const char*, juce::Colour> { "dial", juce::Colour (0xCC1D2024) },
                                        { "key", juce::Colour (0xFFFFB347) }, { "key", juce::Colour (0xCC1D2024) } })
    {
        juce::TextButton b (say (open, language));
        b.setLookAndFeel (&look);
        b.getProperties().set ("kind", kind);
        b.setColour (juce::TextButton::buttonColourId, colour);
        b.setToggleState (true, juce::dontSendNotification);
        b.setBounds (0, 0, 150, 48);
        paintAt (g, b, x, 620);
        x += 165;
    }
    return image;
}

// Toggles, sliders, the app's own buttons, the language menu and a label, each in a band of the
// sheet at a fixed height. A section that grows must not run into the heading of the next one.
juce::Image controls (int language, LookAndFeel& look)
{
    auto image = sheet (1200, 760);
    juce::Graphics g (image);
    juce::Component disabledParent;
    disabledParent.setEnabled (false);

    label (g, "toggles: off, on, highlighted, disabled, narrow (30 px), long caption", 10, 10);
    struct Toggle
    {
        bool on, over, disabled;
        int w;
        const Caption* caption;
    };
    const Toggle toggles[] = { { false, false, false, 220, &settings }, { true, false, false, 220, &settings },
                               { true, true, false, 220, &settings }, { false, false, true, 220, &settings },
                               { true, false, false, 30, &settings }, { true, false, false, 160, &question } };
    int x = 10, toggleY = 30;
    for (const auto& t : toggles)
    {
        juce::ToggleButton b (say (*t.caption, language));
        b.setLookAndFeel (&look);
        b.setToggleState (t.on, juce::dontSendNotification);
        if (t.over)
            b.setState (juce::Button::buttonOver);
        if (t.disabled)
            disabledParent.addAndMakeVisible (b);
        b.setBounds (0, 0, t.w, 44);
        paintAt (g, b, x, toggleY);
        disabledParent.removeChildComponent (&b);
        x += t.w + 10;
        // The test is strictly greater: after three toggles of 220 px x is exactly 700, so the
        // fourth still goes on the first row. It takes x to 930, and the last two start a second
        // row at y = 80.
        if (x > 700)
        {
            x = 10;
            toggleY += 50;
        }
    }

    label (g, "sliders at 0, 0.5 and 1; vertical style drawn as a bar; narrow", 10, 130);
    // These carry their own positions because the tall vertical slider doesn't fit the rows of the
    // others.
    struct SliderCase
    {
        juce::Slider::SliderStyle style;
        double value;
        int w, h, x, y;
    };
    const SliderCase sliders[] = { { juce::Slider::LinearHorizontal, 0.0, 300, 40, 10, 150 },
                                   { juce::Slider::LinearHorizontal, 0.5, 300, 40, 10, 200 },
                                   { juce::Slider::LinearHorizontal, 1.0, 300, 40, 10, 250 },
                                   { juce::Slider::LinearVertical, 0.3, 60, 120, 340, 150 },
                                   { juce::Slider::LinearHorizontal, 0.5, 40, 30, 420, 150 } };
    for (const auto& c : sliders)
    {
        juce::Slider s (c.style, juce::Slider::NoTextBox);
        s.setLookAndFeel (&look);
        // With a range of 0 to 1 the value is also the share of the way along, so 0.5 stands in
        // the middle.
        s.setRange (0.0, 1.0);
        s.setValue (c.value, juce::dontSendNotification);
        s.setBounds (0, 0, c.w, c.h);
        paintAt (g, s, c.x, c.y);
    }

    label (g, "OneButton earlier / later: normal, highlighted, down, narrow 14 px; GearButton", 10, 310);
    // States 0 to 3: normal, highlighted, down, then at its narrow size.
    x = 10;
    // Captures x by reference: each call paints at x and then moves it on by the painted width
    // plus 10, so the calls must come in the order from left to right. State 3 uses the narrow
    // size with the button's normal state.
    const auto paintState = [&] (juce::Button& b, int state, int w, int h, int narrowW, int narrowH)
    {
        b.setLookAndFeel (&look);
        b.setBounds (0, 0, state == 3 ? narrowW : w, state == 3 ? narrowH : h);
        b.setState (state == 1 ? juce::Button::buttonOver : state == 2 ? juce::Button::buttonDown : juce::Button::buttonNormal);
        paintAt (g, b, x, 330);
        x += b.getWidth() + 10;
    };
    // Each direction takes three buttons of 64 px and one of 14, 246 px with the gaps, so the gear
    // buttons after both start at x = 502.
    for (const auto earlier : { true, false })
        for (int state = 0; state < 4; ++state)
        {
            OneButton b (earlier ? "THE 1 EARLIER" : "THE 1 LATER", earlier);
            paintState (b, state, 64, 40, 14, 40);
        }
    for (int state = 0; state < 4; ++state)
    {
        GearButton b ("SETTINGS");
        paintState (b, state, 44, 44, 20, 20);
    }

    label (g, "language menu: combo box and popup items (CJK names in every language)", 10, 400);
    juce::ComboBox combo;
    combo.setLookAndFeel (&look);
    combo.addItem ("English", 1);
    combo.addItem (juce::String::fromUTF8 ("Español"), 2);
    combo.addItem (juce::String::fromUTF8 ("中文"), 3);
    combo.addItem (juce::String::fromUTF8 ("日本語"), 4);
    // Item ids start at 1 because a combo box uses 0 for nothing selected; hence language 0 is id
    // 1.
    combo.setSelectedId (language + 1, juce::dontSendNotification);
    combo.setBounds (0, 0, 200, 30);
    paintAt (g, combo, 10, 420);

    // A real popup opens a window of its own, so its background is painted by hand. The four items
    // of 30 px fill y from 424 to 544 within this box, which spans 420 to 550.
    g.setColour (juce::Colour (0xFF1D2024));
    g.fillRect (240, 420, 220, 130);
    int y = 424;
    int id = 1;
    for (const auto* name : { "English", "Español", "中文", "日本語" })
    {
        const auto text = juce::String::fromUTF8 (name);
        // The second item is highlighted in every language, and the tick marks the current one. On
        // the Spanish sheet both fall on the same item.
        look.drawPopupMenuItem (g, { 240, y, 220, 30 }, false, true, id == 2, id == language + 1, false, text, {},
                                nullptr, nullptr);
        y += 30;
        ++id;
    }

    label (g, "an alert's text, a label on the default font, a file name with CJK characters", 10, 570);
    // The Japanese file name is added in every language, so the English and Spanish sheets also
    // show how the label's font copes with CJK characters.
    juce::Label lab ({}, say (question, language) + "  " + juce::String::fromUTF8 ("ファイル 音楽_01.wav"));
    lab.setLookAndFeel (&look);
    lab.setColour (juce::Label::textColourId, juce::Colour (0xFFECE6DA));
    lab.setBounds (0, 0, 600, 30);
    paintAt (g, lab, 10, 590);
    return image;
}
} // namespace

// Returns 0 when every picture was saved, 1 when the folder could not be made or a picture failed,
// and 2 for wrong arguments. A failed picture doesn't stop the rest.
int main (int argc, char** argv)
{
    // "warp" renders only the warp view's pictures.
    const bool warpOnly = argc == 3 && juce::String (argv[2]) == "warp";
    if (argc != 2 && ! warpOnly)
    {
        std::fprintf (stderr, "usage: tactora-gallery OUTDIR [warp]\n");
        return 2;
    }
    // A relative path is taken from the current directory; an absolute one is used as it is.
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! dir.createDirectory())
        return 1;
    // The main window reads and writes settings: never the user's own.
    const auto config = dir.getChildFile ("settings");
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    // Declared before JUCE's initialiser, so it is there when the GUI starts and is destroyed
    // after the GUI has shut down.
    tc::test::WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI gui;

    int failures = 0;
    if (! warpOnly)
    {
        LookAndFeel look;
        // JUCE keeps only a pointer to the default look, so it has to be reset below before `look`
        // goes out of scope.
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        for (int language = 0; language < 4; ++language)
        {
            // The language comes first, since the texts are looked up while the pictures are made,
            // and JUCE's own texts are set anew for each language.
            tc::setCurrentLanguage (language);
            tc::translateJuceTexts();
            const juce::String code (languageCodes[language]);
            failures += save (routines (language), dir.getChildFile ("routines-" + code + ".png")) ? 0 : 1;
            failures += save (buttons (language, look), dir.getChildFile ("buttons-" + code + ".png")) ? 0 : 1;
            failures += save (controls (language, look), dir.getChildFile ("controls-" + code + ".png")) ? 0 : 1;
            for (const auto& [name, picture] : tc::gallery::dialogPictures (code))
                failures += save (picture, dir.getChildFile (name)) ? 0 : 1;
            for (const auto& [name, picture] : tc::gallery::batchPictures (code))
                failures += save (picture, dir.getChildFile (name)) ? 0 : 1;
        }
        // The loop ends on Japanese; the wave pictures are made once, in language 0.
        tc::setCurrentLanguage (0);
        for (const auto& [name, picture] : tc::gallery::wavePictures())
            failures += save (picture, dir.getChildFile (name)) ? 0 : 1;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    if (! warpOnly)
    {
        // These return how many pictures failed, not a success flag, so they are added directly.
        // They receive the folder and write their own files.
        failures += mainWindowPictures (dir);
        failures += livePictures (dir);
        failures += savePictures (dir);
    }
    // Runs in both modes; with "warp" it is the only set rendered.
    failures += warpPictures (dir);
    // The settings were needed only while rendering, so the folder goes once the last pictures are
    // done.
    config.deleteRecursively();
    std::printf ("%s\n", dir.getFullPathName().toRawUTF8());
    return failures == 0 ? 0 : 1;
}
