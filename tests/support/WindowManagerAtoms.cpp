/*
 * Interns the atoms on an X connection of its own, which stays open until the destructor closes
 * it.
 */
#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace tc::test
{

WindowManagerAtoms::WindowManagerAtoms()
{
    auto* d = XOpenDisplay (nullptr);
    // False makes XInternAtom create names that don't exist yet.
    if (d != nullptr)
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (d, name, False);
    display = d;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

} // namespace tc::test
