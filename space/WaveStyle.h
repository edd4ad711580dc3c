#pragma once

#include <atomic>

namespace tc::wave
{

/** The waveform style of the whole process: 0 "3band" (three mirrored band shapes, the
    default) or 1 "rgb" (one bar per pixel coloured by the bands' balance). Written by the
    main window at start (from settings::waveformIsRgb) and by the settings dialog; read by
    every draw call, so a change shows at the next repaint. Part of the look, so the
    settings dialog below the windows can set it. */
inline std::atomic<int> chosenStyle { 0 };

} // namespace tc::wave
