// The fatal-error box on X11: a small dialog of our own, drawn with Xlib on
// its own display connection, so that it works whatever SDL is doing.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WrapText.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignal.h"

namespace Platform {

namespace {

const int WINDOW_WIDTH = 440;
const int MARGIN = 18;
const int SIGN_SIZE = 44;
const int BUTTON_WIDTH = 88;
const int BUTTON_HEIGHT = 28;
const int LINE_SPACING = 3;
const char* const BUTTON_LABEL = "OK";

// Tried in order; "fixed" exists on every X server.
const char* const FONT_NAMES[] = {
    "-*-helvetica-medium-r-normal--14-*-*-*-*-*-iso8859-1",
    "-*-dejavu sans-medium-r-normal--14-*-*-*-*-*-iso8859-1",
    "fixed",
};

struct Rgb {
    unsigned short red;
    unsigned short green;
    unsigned short blue;
};

// The dialog's colours as pixel values, allocated once per dialog.
struct Palette {
    unsigned long background;
    unsigned long text;
    unsigned long signFill;
    unsigned long signEdge;
    unsigned long buttonFace;
    unsigned long buttonPressed;
    unsigned long buttonEdge;
    unsigned long buttonFocus;
};

// The dialog's own connection may see errors (a window manager racing us for
// focus); they must not end the program, which has a message to deliver.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

class ErrorDialog {
public:
    ErrorDialog(Display* display, XFontStruct* font, const char* title, const char* text);
    ~ErrorDialog();
    ErrorDialog(const ErrorDialog&) = delete;
    ErrorDialog& operator=(const ErrorDialog&) = delete;

    // Shows the dialog and returns once the user has dismissed it or a quit
    // signal has arrived.
    void RunModal();

private:
    void Layout(const char* text);
    void CreateWindow(const char* title);
    unsigned long Pixel(const Rgb& rgb) const;
    int TextWidth(const std::string& text) const;
    int LineHeight() const;
    bool InButton(int x, int y) const;
    // Sleeps until the server has sent something or a quit signal arrives.
    void WaitForEventOrQuit() const;
    // True when the event dismisses the dialog.
    bool Handle(const XEvent& event);
    bool HandleKey(const XKeyEvent& key);
    void Paint();
    void PaintSign();
    void PaintButton();

    Display* display;
    XFontStruct* font;
    Window window;
    GC gc;
    Atom deleteWindow;
    Palette palette;
    std::vector<std::string> lines;
    int width;
    int height;
    int textX;
    int textY;
    int buttonX;
    int buttonY;
    bool buttonPressed;
    // Keys that were already down when the dialog opened (a bit per key
    // code); they must be released before they count.
    char heldAtOpen[32];
};

ErrorDialog::ErrorDialog(Display* display, XFontStruct* font, const char* title, const char* text)
    : display(display),
      font(font),
      window(0),
      gc(nullptr),
      deleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      width(WINDOW_WIDTH),
      height(0),
      textX(0),
      textY(0),
      buttonX(0),
      buttonY(0),
      buttonPressed(false),
      heldAtOpen{} {
    palette.background = Pixel({236, 236, 236});
    palette.text = Pixel({20, 20, 20});
    palette.signFill = Pixel({250, 200, 30});
    palette.signEdge = Pixel({120, 80, 0});
    palette.buttonFace = Pixel({250, 250, 250});
    palette.buttonPressed = Pixel({200, 200, 200});
    palette.buttonEdge = Pixel({90, 90, 90});
    palette.buttonFocus = Pixel({50, 110, 200});
    Layout(text);
    CreateWindow(title);
}

ErrorDialog::~ErrorDialog() {
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XFlush(display);
}

void ErrorDialog::Layout(const char* text) {
    textX = MARGIN + SIGN_SIZE + MARGIN;
    const int textWidth = width - textX - MARGIN;
    lines =
        WrapText(text, textWidth, [this](const std::string& piece) { return TextWidth(piece); });
    const int textHeight = static_cast<int>(lines.size()) * LineHeight();
    const int body = std::max(SIGN_SIZE, textHeight);
    // Centre a short message on the sign; a long one starts level with it.
    textY = MARGIN + (body - textHeight) / 2;
    buttonX = (width - BUTTON_WIDTH) / 2;
    buttonY = MARGIN + body + MARGIN;
    height = buttonY + BUTTON_HEIGHT + MARGIN;
}

void ErrorDialog::CreateWindow(const char* title) {
    // Atoms first: each lookup is a round trip that flushes the request
    // queue, and nobody may see the window before its input is selected.
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);

    const int screen = DefaultScreen(display);
    const int x = std::max(0, (DisplayWidth(display, screen) - width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - height) / 3);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 1,
                                 BlackPixel(display, screen), palette.background);
    XSelectInput(display, window,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                     ButtonReleaseMask | StructureNotifyMask);

    XStoreName(display, window, title);
    XChangeProperty(display, window, netWmName, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::string(title).size()));
    XChangeProperty(display, window, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    XSetWMProtocols(display, window, &deleteWindow, 1);

    // A fixed size: the layout is computed once for this message.
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    XWMHints* wmHints = XAllocWMHints();
    if (wmHints != nullptr) {
        wmHints->flags = InputHint | StateHint;
        wmHints->input = True;
        wmHints->initial_state = NormalState;
        XSetWMHints(display, window, wmHints);
        XFree(wmHints);
    }

    gc = XCreateGC(display, window, 0, nullptr);
    XSetFont(display, gc, font->fid);
}

unsigned long ErrorDialog::Pixel(const Rgb& rgb) const {
    const int screen = DefaultScreen(display);
    XColor color;
    color.red = static_cast<unsigned short>(rgb.red * 257);
    color.green = static_cast<unsigned short>(rgb.green * 257);
    color.blue = static_cast<unsigned short>(rgb.blue * 257);
    color.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, DefaultColormap(display, screen), &color) == 0) {
        const bool light = rgb.red + rgb.green + rgb.blue > 3 * 128;
        return light ? WhitePixel(display, screen) : BlackPixel(display, screen);
    }
    return color.pixel;
}

int ErrorDialog::TextWidth(const std::string& text) const {
    return XTextWidth(font, text.c_str(), static_cast<int>(text.size()));
}

int ErrorDialog::LineHeight() const {
    return font->ascent + font->descent + LINE_SPACING;
}

bool ErrorDialog::InButton(int x, int y) const {
    return x >= buttonX && x < buttonX + BUTTON_WIDTH && y >= buttonY &&
           y < buttonY + BUTTON_HEIGHT;
}

void ErrorDialog::RunModal() {
    // A player still holding Enter or Escape from the game must not close the
    // box before reading it: a key that was down at opening counts only after
    // it has been released, and detectable auto-repeat keeps a held key from
    // sending the releases that would end that wait.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    XQueryKeymap(display, heldAtOpen);
    XMapRaised(display, window);
    bool dismissed = false;
    while (!dismissed && !QuitRequested()) {
        if (XPending(display) == 0) {
            WaitForEventOrQuit();
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        dismissed = Handle(event);
    }
    XUnmapWindow(display, window);
    XSync(display, False);
}

void ErrorDialog::WaitForEventOrQuit() const {
    // A negative descriptor (no quit pipe) is ignored by poll.
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {QuitRequestFd(), POLLIN, 0}};
    poll(sources, 2, -1);
}

bool ErrorDialog::Handle(const XEvent& event) {
    switch (event.type) {
        case MapNotify:
            // Without a window manager nobody else gives the dialog the keyboard.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            return false;
        case Expose:
            if (event.xexpose.count == 0) {
                Paint();
            }
            return false;
        case KeyPress:
        case KeyRelease:
            return HandleKey(event.xkey);
        case ButtonPress:
            if (event.xbutton.button == Button1 && InButton(event.xbutton.x, event.xbutton.y)) {
                buttonPressed = true;
                PaintButton();
            }
            return false;
        case ButtonRelease:
            if (event.xbutton.button != Button1 || !buttonPressed) {
                return false;
            }
            buttonPressed = false;
            if (InButton(event.xbutton.x, event.xbutton.y)) {
                return true;
            }
            PaintButton();
            return false;
        case ClientMessage:
            return static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow;
        default:
            return false;
    }
}

bool ErrorDialog::HandleKey(const XKeyEvent& key) {
    const unsigned int code = key.keycode;
    const unsigned int byte = code / 8;
    const char bit = static_cast<char>(1 << (code % 8));
    const bool wasHeld = byte < sizeof(heldAtOpen) && (heldAtOpen[byte] & bit) != 0;
    if (key.type == KeyRelease) {
        if (wasHeld) {
            heldAtOpen[byte] = static_cast<char>(heldAtOpen[byte] & ~bit);
        }
        return false;
    }
    XKeyEvent copy = key;
    const KeySym sym = XLookupKeysym(&copy, 0);
    return !wasHeld && (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape);
}

void ErrorDialog::Paint() {
    XClearWindow(display, window);
    PaintSign();
    XSetForeground(display, gc, palette.text);
    int baseline = textY + font->ascent;
    for (const std::string& line : lines) {
        XDrawString(display, window, gc, textX, baseline, line.c_str(),
                    static_cast<int>(line.size()));
        baseline += LineHeight();
    }
    PaintButton();
    XFlush(display);
}

void ErrorDialog::PaintSign() {
    const int left = MARGIN;
    const int top = MARGIN;
    const int triangleHeight = SIGN_SIZE * 7 / 8;
    const int bottom = top + (SIGN_SIZE + triangleHeight) / 2;
    XPoint corners[4] = {
        {static_cast<short>(left + SIGN_SIZE / 2), static_cast<short>(bottom - triangleHeight)},
        {static_cast<short>(left), static_cast<short>(bottom)},
        {static_cast<short>(left + SIGN_SIZE), static_cast<short>(bottom)},
        {static_cast<short>(left + SIGN_SIZE / 2), static_cast<short>(bottom - triangleHeight)},
    };
    XSetForeground(display, gc, palette.signFill);
    XFillPolygon(display, window, gc, corners, 3, Convex, CoordModeOrigin);
    XSetForeground(display, gc, palette.signEdge);
    XSetLineAttributes(display, gc, 2, LineSolid, CapRound, JoinRound);
    XDrawLines(display, window, gc, corners, 4, CoordModeOrigin);
    XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);

    // The exclamation mark: a bar and a dot on the sign's centre line.
    const int centre = left + SIGN_SIZE / 2;
    const int barTop = bottom - triangleHeight * 2 / 3;
    const int barHeight = triangleHeight * 2 / 5;
    XSetForeground(display, gc, palette.text);
    XFillRectangle(display, window, gc, centre - 2, barTop, 5, barHeight);
    XFillArc(display, window, gc, centre - 3, barTop + barHeight + 3, 6, 6, 0, 360 * 64);
}

void ErrorDialog::PaintButton() {
    XSetForeground(display, gc, buttonPressed ? palette.buttonPressed : palette.buttonFace);
    XFillRectangle(display, window, gc, buttonX, buttonY, BUTTON_WIDTH, BUTTON_HEIGHT);
    // The focus ring says Enter presses this button.
    XSetForeground(display, gc, palette.buttonFocus);
    XDrawRectangle(display, window, gc, buttonX - 2, buttonY - 2, BUTTON_WIDTH + 3,
                   BUTTON_HEIGHT + 3);
    XSetForeground(display, gc, palette.buttonEdge);
    XDrawRectangle(display, window, gc, buttonX, buttonY, BUTTON_WIDTH - 1, BUTTON_HEIGHT - 1);

    const std::string label = BUTTON_LABEL;
    const int labelX = buttonX + (BUTTON_WIDTH - TextWidth(label)) / 2;
    const int labelY = buttonY + (BUTTON_HEIGHT + font->ascent - font->descent) / 2;
    XSetForeground(display, gc, palette.text);
    XDrawString(display, window, gc, labelX, labelY, label.c_str(), static_cast<int>(label.size()));
    XFlush(display);
}

XFontStruct* LoadDialogFont(Display* display) {
    for (const char* name : FONT_NAMES) {
        XFontStruct* font = XLoadQueryFont(display, name);
        if (font != nullptr) {
            return font;
        }
    }
    return nullptr;
}

}  // namespace

bool ShowNativeErrorBox(const char* title, const char* text, DisplayRelease release) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XFontStruct* font = LoadDialogFont(display);
    if (font == nullptr) {
        XCloseDisplay(display);
        return false;
    }
    if (release != nullptr) {
        release();
    }
    const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    {
        ErrorDialog dialog(display, font, title, text);
        dialog.RunModal();
    }
    XFreeFont(display, font);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return true;
}

}  // namespace Platform
