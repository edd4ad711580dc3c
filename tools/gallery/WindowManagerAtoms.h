#pragma once

#include <X11/Xlib.h>

namespace tc::gallery
{

/** A bare X server, with no window manager, has not made the window-manager atoms that
    JUCE looks up once when its GUI starts and then uses unchecked when a window (an alert
    here) goes on the desktop. Made before JUCE starts, on a connection held open so the
    server keeps them. */
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (display != nullptr)
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
                XInternAtom (display, name, False);
    }
    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    Display* display = XOpenDisplay (nullptr);
};

} // namespace tc::gallery
