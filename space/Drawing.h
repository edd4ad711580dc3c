#pragma once

#include <juce_graphics/juce_graphics.h>

/** The hardware pieces of the look: screws, glowing lamp text, the ring, brushed metal,
    bays, screens and film grain. Each leaves in g the last colour or fill it set. */
namespace tc::space
{

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius);

/** Text with twelve faint shifted copies around it (none when glow <= 0). */
void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                   juce::Colour colour, juce::Justification justification, float glow, bool brand);

/** The gold, grey and blue ring. */
void drawRing (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness, float alpha);

/** A brushed plate; its streaks follow from its position, so a repaint draws the same. */
void drawMetal (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float brightness);

/** A plate with a recessed screen, four screws and, with a title, a lit title plate. */
void drawBay (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, juce::Colour colour);

/** The recessed screen behind the warp view. */
void drawScreen (juce::Graphics& g, juce::Rectangle<float> area);

/** Film grain from one precomputed tile, anchored at the context's origin. */
void drawGrain (juce::Graphics& g, juce::Rectangle<float> area, float alpha);

namespace detail
{
    /** c with its alpha replaced: a <= 0 gives 0, a >= 1 gives 255, else 255 a rounded. */
    juce::Colour atAlpha (juce::Colour c, float a);

    /** A fresh grain tile: 256 x 256, from a generator seeded with 22434. */
    juce::Image makeGrainTile();

    /** The process-wide tile drawGrain uses, made on first use. */
    const juce::Image& grainTile();

    /** Where drawBay puts the title plate, for a title of that width in font (10.5). */
    juce::Rectangle<float> bayTitlePlate (juce::Rectangle<float> area, float titleWidth);

    /** The inner screen of a bay. */
    juce::Rectangle<float> bayScreen (juce::Rectangle<float> area);
} // namespace detail

} // namespace tc::space
