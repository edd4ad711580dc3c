#pragma once

#include "livelink/SendDecisions.h"

#include <functional>

namespace tc
{

/** The main window's boxes and questions (the Live link's, the save's): on the screen in
    the application's look, or, while a test sets `shown`, handed there instead with the
    function their answer goes to (empty for a box that asks nothing). Message thread. */
class WindowBoxes
{
public:
    std::function<void (const livelink::Box&, std::function<void (int)>)> shown;

    /** A box; a question's buttons answer 1 and 0 in the order they stand. */
    void show (const livelink::Box& box, std::function<void (int)> answer);

    /** The meter question as a modal alert; `answer` gets 1 (button1, Return), 2 (button2)
        or 0 (button3, Escape), or is never called when no window opens. */
    void askMeter (const livelink::MeterAsk& ask, std::function<void (int)> answer);

    /** A box on the screen whatever the tests ask: for answers that come after the window
        is gone. */
    static void showOnScreen (const livelink::Box& box, std::function<void (int)> answer);
};

} // namespace tc
