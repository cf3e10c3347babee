// Answers for a headless X server the one question Wine's X11 driver puts to a window manager
// before it hides a window: whether the window's earlier map was seen. It writes ICCCM's
// WM_STATE on every top-level window that is mapped or unmapped, and does nothing else: no
// frames, no focus, no placement. Without it, each hide of a window that Wine leaves to the
// window manager waits 2 s for an answer that never comes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdio>

namespace
{

// A window may be destroyed before its state is written; nothing is left to answer for.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

void SetState(Display* display, Atom wmState, Window window, long state)
{
    std::array<long, 2> data{state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fputs("wm_state_keeper: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    for (int screen = 0; screen < ScreenCount(display); ++screen)
        XSelectInput(display, RootWindow(display, screen), SubstructureNotifyMask);
    XSync(display, False);
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect)
            SetState(display, wmState, event.xmap.window, NormalState);
        else if (event.type == UnmapNotify)
            SetState(display, wmState, event.xunmap.window, WithdrawnState);
    }
}
