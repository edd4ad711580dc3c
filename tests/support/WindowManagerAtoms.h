#pragma once

namespace tc::test
{

/** A bare X server, with no window manager, has not made the ICCCM atoms that JUCE only
    looks up (and then uses unchecked) when it puts a window on the desktop. This makes
    them, on a connection held open while it lives so the server does not reset and
    forget them. Make one before JUCE opens its first window. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();
    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* display = nullptr;
};

} // namespace tc::test
