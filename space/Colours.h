#pragma once

#include <juce_graphics/juce_graphics.h>

/** The named colours of the look. Other fixed colours stand as literals where drawn. */
namespace tc::space::colours
{
inline const juce::Colour alert { 0xFFFF3B30 };
inline const juce::Colour orange { 0xFFFF8C1A };
inline const juce::Colour gold { 0xFFFFC65C };
inline const juce::Colour dim { 0xFF8F939A };
inline const juce::Colour green { 0xFF8FE07A };
} // namespace tc::space::colours

namespace tc::space
{
/** Keys without a colour of their own, headings, and the glyphs of the custom buttons. */
inline const juce::Colour amber { 0xFFFFB347 };
} // namespace tc::space
