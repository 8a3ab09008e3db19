#include "VhTestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/image.h>

namespace
{
Display* Connection(void* display)
{
    return static_cast<Display*>(display);
}

unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / maximum);
}

// A window of another program can close between the listing of the root's children and the
// questions asked of it; Xlib's own handler ends the process on the BadWindow that follows, where
// the question should only fail. Other errors go to the handler that was set before.
using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler s_OtherErrors = nullptr;

int IgnoreClosedWindows(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow) return 0;
    return s_OtherErrors ? s_OtherErrors(display, error) : 0;
}

class ClosedWindowsFail
{
public:
    ClosedWindowsFail() { s_OtherErrors = XSetErrorHandler(IgnoreClosedWindows); }
    ~ClosedWindowsFail() { XSetErrorHandler(s_OtherErrors); }
    ClosedWindowsFail(const ClosedWindowsFail&) = delete;
    ClosedWindowsFail& operator=(const ClosedWindowsFail&) = delete;
};

std::string Title(Display* display, Window window)
{
    std::string title;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data)
    {
        title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return title;
}
} // namespace

VhTestDisplay::VhTestDisplay() : m_Display(XOpenDisplay(nullptr)) {}

VhTestDisplay::~VhTestDisplay()
{
    if (m_Display) XCloseDisplay(Connection(m_Display));
}

unsigned long VhTestDisplay::FindWindow(const std::string& title)
{
    Display* display = Connection(m_Display);
    const ClosedWindowsFail closed;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (Title(display, children[i]) == title) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

void VhTestDisplay::Close(unsigned long window)
{
    Display* display = Connection(m_Display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool VhTestDisplay::SaveScreenshot(const std::filesystem::path& path)
{
    Display* display = Connection(m_Display);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, unsigned(attributes.width),
                             unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return false;
    wxImage image(attributes.width, attributes.height);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x, rgb += 3)
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            rgb[0] = Channel(pixel, shot->red_mask);
            rgb[1] = Channel(pixel, shot->green_mask);
            rgb[2] = Channel(pixel, shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return image.SaveFile(path.c_str(), wxBITMAP_TYPE_PNG);
}

bool VhTestDisplay::GetSize(unsigned long window, int& width, int& height)
{
    const ClosedWindowsFail closed;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(Connection(m_Display), window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void VhTestDisplay::Resize(unsigned long window, int width, int height)
{
    XResizeWindow(Connection(m_Display), window, unsigned(width), unsigned(height));
    XFlush(Connection(m_Display));
}
