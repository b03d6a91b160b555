// The FLTK layer's window thread calls: the display, the main window and its controls, the
// window's place on the screen and the close request from a signal.
#include "platform/text/utf16.h"
#include "platform/ui/fltk/fltk_canvas.h"
#include "platform/ui/fltk/fltk_layer.h"
#include "platform/ui/fltk/fltk_widgets.h"
#include "platform/ui/fltk_label.h"
#include "platform/ui/messages.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>

namespace ui::fltk {
namespace {

// The write end of the self-pipe that turns SIGTERM and SIGINT into the window's close.
std::atomic<int> g_closeWriteFd{-1};

// Runs in signal context, so it does no more than load an atomic and write one byte; the FLTK work
// is left to lf_closePipeReadable in the event loop. The descriptor is -1 until
// registerWindowClass has made the pipe. The pipe does not block, and a write that fails because
// it is full loses nothing, since the bytes already waiting wake the reader.
void lf_onCloseSignal(int) {
    const int fd = g_closeWriteFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

void lf_closePipeReadable(int fd, void* layer) {
    char bytes[64];
    // Empties the pipe before reporting, so several signals that arrive together become one
    // WM_CLOSE. The loop ends because the read end is non-blocking: once the pipe is empty, read
    // returns -1. Bytes left behind would make FLTK call this again.
    while (::read(fd, bytes, sizeof bytes) > 0) {}
    static_cast<FltkLayer*>(layer)->closeFromSignal();
}

// The close button; Escape, which FLTK also turns into a close, is ignored.
void lf_closeCallback(Fl_Widget*, void* layer) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    static_cast<FltkLayer*>(layer)->send(WM_CLOSE, 0, 0);
}

// Text that cannot be converted becomes an empty string, so no exception reaches the callers
// building titles and labels.
std::string lf_utf8(std::wstring_view text) {
    try {
        return text::gf_wideToUtf8(text);
    } catch (const text::ConversionError&) {
        return {};
    }
}

// Asks the window manager to keep the window above the others, or to let it go.
void lf_sendAboveState(Fl_Window& window, bool above) {
    Display* display = fl_display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fl_xid(&window);
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? 1 : 0;  // add or remove
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1;  // from a normal application
    // A window manager listens on the root window with these masks, so the request is sent there
    // while the event itself names our window. It needs an X window id, which exists only after
    // the window has been shown.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// How far `value` lies outside the range from..to, or 0 inside it. For 0..1920, 2000 gives 80, -50
// gives 50 and 700 gives 0.
long lf_distance(int from, int to, int value) {
    if (value < from) return from - value;
    if (value > to) return value - to;
    return 0;
}

}  // namespace

std::optional<std::string> FltkLayer::registerWindowClass(std::wstring_view) {
    // The calling thread becomes the window thread. Its id is stored before the flag, so a thread
    // that sees the flag set also sees the id.
    windowThread_ = std::this_thread::get_id();
    windowThreadKnown_.store(true);
    // FLTK ends the process when it cannot open the display, so the connection is made here and
    // handed to FLTK (a second one could meet the server resetting after the first closed).
    const char* name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::string("cannot open display '") + (name != nullptr ? name : "") + "'";
    fl_open_display(display);
    Fl::lock();  // lets other threads wake the window thread with Fl::awake
    gf_registerWindowFont();
    shell::gf_setMessageBoxPresenter(this);
    Fl::visible_focus(1);
    // The descriptor check keeps a second call from making another pipe. The write end is
    // published and the read end watched before the handlers are installed, so a signal caught by
    // them has somewhere to go. If the pipe cannot be made, the handlers are not installed and the
    // signals keep their previous effect.
    if (closePipe_[0] < 0 && ::pipe2(closePipe_, O_NONBLOCK | O_CLOEXEC) == 0) {
        g_closeWriteFd.store(closePipe_[1]);
        Fl::add_fd(closePipe_[0], FL_READ, &lf_closePipeReadable, this);
        struct sigaction action {};
        action.sa_handler = &lf_onCloseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    return std::nullopt;
}

void FltkLayer::closeFromSignal() { send(WM_CLOSE, 0, 0); }

WindowHandle FltkLayer::createMainWindow(const WindowLayout& layout) {
    // Null before registerWindowClass has named the window thread, and null for a second main
    // window.
    if (!windowThreadKnown_.load() || main_) return nullptr;
    auto record = std::make_unique<MainRecord>();
    record->proc = layout.proc;
    record->title = lf_utf8(layout.title);
    record->widget = new MainWindowWidget(*this, layout.x, layout.y, layout.width, layout.height);
    record->widget->copy_label(record->title.c_str());
    record->widget->xclass(record->title.c_str());
    record->widget->callback(&lf_closeCallback, this);
    // The record must be in place before WM_CREATE is sent: the procedure may create its controls
    // while handling that message, and createControl refuses to work without main_.
    main_ = std::move(record);
    published_.store(main_.get());
    send(WM_CREATE, 0, 0);
    return mainHandle();
}

WindowHandle FltkLayer::createControl(WindowHandle parent, const ControlLayout& layout) {
    if (!main_ || parent != mainHandle() || !onWindowThread()) return nullptr;
    auto owned = std::make_unique<ControlRecord>();
    // The reference stays valid when `owned` is moved into controls_ below, because the record
    // itself does not move on the heap. Widgets and callbacks rely on that.
    ControlRecord& r = *owned;
    r.kind = layout.kind;
    r.id = layout.id;
    const int x = layout.rect.left;
    const int y = layout.rect.top;
    const int w = layout.rect.right - layout.rect.left;
    const int h = layout.rect.bottom - layout.rect.top;
    // With no current group, the new widget is not attached by its constructor; it joins the
    // window explicitly once it is set up.
    Fl_Group::current(nullptr);
    ControlColours colours;
    switch (layout.kind) {
        case ControlKind::checkBox: {
            auto* box = new CheckBoxWidget(*this, r, x, y, w, h);
            r.widget = box;
            // The procedure may fill in `colours` during this call. Its background is used only if
            // it returns non-zero and marks the colours opaque; otherwise the box keeps the white
            // set by its constructor.
            if (send(WM_CTLCOLORSTATIC, reinterpret_cast<std::uintptr_t>(&colours), 0) != 0 && colours.opaque)
                box->color(gf_flColour(colours.textBackground));
            break;
        }
        case ControlKind::pushButton: {
            auto* button = new Fl_Button(x, y, w, h);
            r.label = gf_fltkLabelText(lf_utf8(layout.label));
            button->label(r.label.c_str());
            button->labelfont(windowFont);
            button->labelsize(windowFontSize);
            gf_reportAs(*button, *this, r, BN_CLICKED);
            r.widget = button;
            break;
        }
        case ControlKind::editField: {
            auto* edit = new EditWidget(*this, r, x, y, w, h);
            edit->textfont(windowFont);
            edit->textsize(windowFontSize);
            if (send(WM_CTLCOLOREDIT, reinterpret_cast<std::uintptr_t>(&colours), 0) != 0 && colours.opaque)
                edit->color(gf_flColour(colours.textBackground));
            r.widget = edit;
            break;
        }
        case ControlKind::comboBox: {
            auto* choice = new Fl_Choice(x, y, w, h);
            choice->textfont(windowFont);
            choice->textsize(windowFontSize);
            gf_reportAs(*choice, *this, r, CBN_SELCHANGE);
            r.widget = choice;
            rebuildMenu(r, -1);
            break;
        }
    }
    if (!layout.enabled) r.widget->deactivate();
    // From here the window owns the widget and deletes it with its other children; the record
    // keeps a plain pointer.
    main_->widget->add(r.widget);
    // The handle is the record's address, taken before the move leaves `owned` empty.
    const WindowHandle handle = reinterpret_cast<WindowHandle>(owned.get());
    // Locked only for the append, after the colour messages have been sent, so the window
    // procedure does not run with this mutex held.
    std::lock_guard lock(controlsMutex_);
    controls_.push_back(std::move(owned));
    return handle;
}

WindowProc FltkLayer::subclassControl(WindowHandle control, WindowProc proc) {
    ControlRecord* r = record(control);
    if (r == nullptr || r->kind != ControlKind::editField || !onWindowThread()) return nullptr;
    // The standard procedure of a single-line field does nothing with Enter.
    const WindowProc previous = r->proc != nullptr ? r->proc : &gf_defaultWindowProc;
    r->proc = proc;
    return previous;
}

void FltkLayer::showWindow(WindowHandle window) {
    if (!main_ || window != mainHandle()) return;
    main_->widget->show();
    // A topmost request made before the window was shown could only be remembered by setTopmost,
    // so it is sent now.
    if (wantAbove_) lf_sendAboveState(*main_->widget, true);
}

void FltkLayer::updateWindow(WindowHandle window) {
    if (!main_ || window != mainHandle()) return;
    runOnWindowThread([this] {
        // FLTK draws a window only once the server has shown it.
        if (main_->widget->shown()) main_->widget->wait_for_expose();
        // Flush draws what is damaged, and XSync waits until the server has processed those
        // requests, so the paint has been handled by the time the caller continues.
        Fl::flush();
        XSync(fl_display, False);
    });
}

void FltkLayer::setTopmost(WindowHandle window, bool topmost) {
    if (!main_ || window != mainHandle()) return;
    // Capturing by reference works here because runOnWindowThread does not return before the task
    // has finished. The wish is stored even while the window is hidden, for showWindow to apply.
    runOnWindowThread([&] {
        wantAbove_ = topmost;
        if (main_->widget->shown()) lf_sendAboveState(*main_->widget, topmost);
    });
}

std::optional<WindowPlacement> FltkLayer::placement(WindowHandle window) {
    if (!main_ || window != mainHandle()) return std::nullopt;
    std::optional<WindowPlacement> result;
    // If the message loop has ended the task does not run and the result stays empty.
    runOnWindowThread([&] {
        MainWindowWidget& w = *main_->widget;
        int x = w.x();
        int y = w.y();
        // FLTK keeps an iconified window shown but not visible; one that was never shown is
        // neither, and so does not count as minimised.
        const bool minimized = w.shown() && !w.visible();
        // While it is shown, the X server knows where it really is; minimised, FLTK keeps the
        // place it had before.
        if (w.shown() && w.visible()) {
            ::Window child = 0;
            // Translates the window's own origin to root coordinates, replacing the x and y that
            // FLTK remembers.
            XTranslateCoordinates(fl_display, fl_xid(&w), RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
        }
        result = WindowPlacement{Rect{x, y, x + w.w(), y + w.h()}, minimized};
    });
    return result;
}

Rect FltkLayer::clientRect(WindowHandle window) {
    if (!main_ || window != mainHandle()) return Rect{};
    return Rect{0, 0, main_->widget->w(), main_->widget->h()};
}

// The monitor nearest to the rectangle: the one it overlaps most, else the closest.
Rect FltkLayer::workAreaNear(const Rect& rect) {
    // The rectangle itself is the answer when the task cannot run or there are no screens.
    Rect area = rect;
    runOnWindowThread([&] {
        long bestDistance = LONG_MAX;
        // Starts below any real overlap, so the first screen is taken even when the rectangle
        // misses it.
        long bestOverlap = -1;
        for (int i = 0; i < Fl::screen_count(); ++i) {
            int sx = 0, sy = 0, sw = 0, sh = 0;
            Fl::screen_xywh(sx, sy, sw, sh, i);
            // Sums how far each of the four edges lies outside the screen. For a screen spanning
            // 0..1920, edges at 2000 and 2100 add 80 and 180.
            const long distance = lf_distance(sx, sx + sw, rect.left) + lf_distance(sx, sx + sw, rect.right) +
                                  lf_distance(sy, sy + sh, rect.top) + lf_distance(sy, sy + sh, rect.bottom);
            // Clamped at 0 because two negative extents would multiply to a positive area. A
            // rectangle from 1800 to 2000 overlaps a screen at 0..1920 by 120 and its neighbour at
            // 1920..3840 by 80, so at equal heights the first wins.
            const long overlapW = std::max(0, std::min(rect.right, sx + sw) - std::max(rect.left, sx));
            const long overlapH = std::max(0, std::min(rect.bottom, sy + sh) - std::max(rect.top, sy));
            const long overlap = overlapW * overlapH;
            // Distance decides only between equal overlaps, typically when both are 0. On a full
            // tie the earlier screen stays.
            if (overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
                bestDistance = distance;
                bestOverlap = overlap;
                int wx = 0, wy = 0, ww = 0, wh = 0;
                // Screens are compared by their full area, but the result is the chosen one's work
                // area, which leaves out space reserved for panels.
                Fl::screen_work_area(wx, wy, ww, wh, i);
                area = Rect{wx, wy, wx + ww, wy + wh};
            }
        }
    });
    return area;
}

void FltkLayer::moveWindow(WindowHandle window, int x, int y) {
    if (!main_ || window != mainHandle()) return;
    runOnWindowThread([&] { main_->widget->position(x, y); });
}

}  // namespace ui::fltk
