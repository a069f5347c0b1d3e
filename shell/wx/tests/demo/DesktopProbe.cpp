// A second X client for the desktop scripts.
//   desktop_probe record X Y WIDTH HEIGHT
//     shows a plain window named "Click recorder" and writes a line to its standard output for
//     every button press the window receives ("press BUTTON X Y"); a press reaches it only
//     while no other client holds the pointer grabbed.
//   desktop_probe pixels X Y COUNT
//     writes the colours of COUNT pixels of the screen from X, Y rightwards, one "RRGGBB" a line.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Record(Display* display, int x, int y, unsigned width, unsigned height)
{
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 1,
                                        BlackPixel(display, screen), WhitePixel(display, screen));
    // The window manager places it where it asks to be.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(width);
    hints.height = static_cast<int>(height);
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "Click recorder");
    XSelectInput(display, window, ButtonPressMask);
    XMapWindow(display, window);
    XFlush(display);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonPress)
            std::printf("press %u %d %d\n", event.xbutton.button, event.xbutton.x, event.xbutton.y);
    }
}

int Pixels(Display* display, int x, int y, unsigned count)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, count, 1, AllPlanes, ZPixmap);
    if (!image)
        return 1;
    for (unsigned i = 0; i < count; ++i)
        std::printf("%06lx\n", XGetPixel(image, static_cast<int>(i), 0) & 0xFFFFFFUL);
    XDestroyImage(image);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool record = argc == 6 && std::strcmp(argv[1], "record") == 0;
    const bool pixels = argc == 5 && std::strcmp(argv[1], "pixels") == 0;
    if (!record && !pixels) {
        std::fprintf(stderr, "usage: %s record X Y WIDTH HEIGHT | pixels X Y COUNT\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    if (record)
        return Record(display, x, y, static_cast<unsigned>(std::atoi(argv[4])), static_cast<unsigned>(std::atoi(argv[5])));
    const int status = Pixels(display, x, y, static_cast<unsigned>(std::atoi(argv[4])));
    XCloseDisplay(display);
    return status;
}
