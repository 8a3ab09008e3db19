#include "VhTestDisplay.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

// A window that closed after it was found answers as a failed question: Xlib's own handler would
// end the test program on the BadWindow error, as it did when another program's window closed
// between the listing of the screen's windows and the look at one of them.
TEST(VhTestDisplay, AClosedWindowHasNoSizeAndTheProgramGoesOn)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window window =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 40, 30, 0, 0, 0);
    XSync(other, False);
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);

    VhTestDisplay display;
    ASSERT_TRUE(display.IsOpen());
    int width = -1, height = -1;
    EXPECT_FALSE(display.GetSize(window, width, height));
    EXPECT_EQ(display.FindWindow("no window has this title"), 0u);
}
