// The window layer the program calls on its window and controls, Win32-shaped: the main window
// with its window procedure, child controls by id, check marks, texts, combo boxes, enabled
// states, invalidated bands, posted messages, painting, placement and the message loop.
// Texts are UTF-16 in std::wstring. The program reaches the layer through one process-wide
// pointer; without a layer, or with a null handle, every call does nothing.
#pragma once

#include "platform/ui/window_handle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

using ControlId = int;
using MessageId = std::uint32_t;

// First message number free for the program's own messages.
inline constexpr MessageId appMessageBase = 0x8000;

// A Windows colour value, 0x00BBGGRR.
using Colour = std::uint32_t;
inline constexpr Colour gf_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) | (static_cast<Colour>(blue) << 16);
}
inline constexpr std::uint8_t gf_red(Colour c) { return static_cast<std::uint8_t>(c & 0xFF); }
inline constexpr std::uint8_t gf_green(Colour c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
inline constexpr std::uint8_t gf_blue(Colour c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// Left and top inside, right and bottom outside, in window pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ControlKind { checkBox, comboBox, editField, pushButton };

// A child control as the window creates it, in client pixels. A combo box's rect is that of its
// closed field; `listHeight` is the height of its opened list. Check boxes toggle only when the
// program says so (the handler decides the new mark).
struct ControlLayout {
    ControlKind kind = ControlKind::pushButton;
    ControlId id = 0;
    Rect rect;
    std::wstring label;  // push buttons
    bool enabled = true;
    int listHeight = 0;
    friend bool operator==(const ControlLayout&, const ControlLayout&) = default;
};

// The main window: a fixed client area at a screen position, no resizing, minimising or
// maximising; every message goes to `proc`, WM_CREATE while it is being created.
struct WindowLayout {
    std::wstring title;
    int x = 0;  // screen position of the window
    int y = 0;
    int width = 0;  // client area
    int height = 0;
    WindowProc proc = nullptr;
};

// Where the window stands when it is shown normally (its restored place while minimised), in
// screen pixels.
struct WindowPlacement {
    Rect normal;
    bool minimized = false;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

class PaintCanvas;

struct PostedMessage {
    MessageId id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    friend bool operator==(const PostedMessage&, const PostedMessage&) = default;
};

// The calls a window backend answers. Control calls may come from any thread; a backend runs
// them on its window thread and returns when they are done, so a caller must not hold a lock
// that the window thread may wait for. invalidate and post never wait.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    virtual WindowHandle mainWindow() = 0;
    virtual WindowHandle control(WindowHandle window, ControlId id) = 0;

    virtual void setCheck(WindowHandle control, bool checked) = 0;
    virtual bool isChecked(WindowHandle control) = 0;
    virtual bool setText(WindowHandle control, std::wstring_view text) = 0;
    virtual std::optional<std::wstring> text(WindowHandle control) = 0;
    virtual void enable(WindowHandle control, bool enabled) = 0;
    virtual bool isEnabled(WindowHandle control) = 0;

    virtual void comboReset(WindowHandle combo) = 0;
    virtual int comboAdd(WindowHandle combo, std::wstring_view entry) = 0;
    virtual void comboSelect(WindowHandle combo, int index) = 0;
    virtual int comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) = 0;
    virtual int comboSelection(WindowHandle combo) = 0;
    virtual std::optional<std::wstring> comboEntry(WindowHandle combo, int index) = 0;

    virtual void invalidate(WindowHandle window, std::optional<Rect> band, bool erase) = 0;
    virtual bool post(WindowHandle window, PostedMessage message) = 0;

    // Window thread only, from here on.
    // Readies the window system for the class; the reason when it cannot (no display).
    virtual std::optional<std::string> registerWindowClass(std::wstring_view className) = 0;
    // Null when the window could not be made.
    virtual WindowHandle createMainWindow(const WindowLayout& layout) = 0;
    virtual WindowHandle createControl(WindowHandle parent, const ControlLayout& layout) = 0;
    // Replaces an edit field's window procedure and gives the one it had. Of the keys typed into
    // the field, Enter reaches the procedure as WM_CHAR with a carriage return; what the
    // procedure does not hand on to the previous one is consumed.
    virtual WindowProc subclassControl(WindowHandle control, WindowProc proc) = 0;
    virtual void showWindow(WindowHandle window) = 0;
    // Paints what is invalid now and returns once it is on the screen.
    virtual void updateWindow(WindowHandle window) = 0;
    virtual void setTopmost(WindowHandle window, bool topmost) = 0;
    virtual std::optional<WindowPlacement> placement(WindowHandle window) = 0;
    // Client-area size; 0 by 0 while the window does not exist.
    virtual Rect clientRect(WindowHandle window) = 0;
    // The work area of the monitor nearest to the rectangle (screen pixels).
    virtual Rect workAreaNear(const Rect& rect) = 0;
    // Moves without resizing, activating or changing the stacking order.
    virtual void moveWindow(WindowHandle window, int x, int y) = 0;
    // The canvas of the paint in progress (inside WM_PAINT only), else null.
    virtual PaintCanvas* beginPaint(WindowHandle window) = 0;
    virtual void endPaint(WindowHandle window) = 0;
    // Dispatches messages to the window procedure until quitMessageLoop; returns its code.
    virtual int runMessageLoop() = 0;
    virtual void quitMessageLoop(int exitCode) = 0;
};

// Installs the layer (not owned); null leaves the program without a window.
void gf_setWindowLayer(WindowLayer* layer);
WindowLayer* gf_windowLayer();
void gf_resetWindowLayer();

// Null when there is no window (yet).
WindowHandle gf_mainWindow();
// The child control with this id (GetDlgItem); null when the window or the control is missing.
WindowHandle gf_controlById(WindowHandle window, ControlId id);

void gf_setCheck(WindowHandle control, bool checked);
bool gf_isChecked(WindowHandle control);
// False when nothing was set.
bool gf_setText(WindowHandle control, std::wstring_view text);
// nullopt when the control is missing.
std::optional<std::wstring> gf_controlText(WindowHandle control);
void gf_enableControl(WindowHandle control, bool enabled);
// False for a missing control.
bool gf_isControlEnabled(WindowHandle control);

void gf_comboReset(WindowHandle combo);
// The new entry's index, or -1 when it was not added.
int gf_comboAdd(WindowHandle combo, std::wstring_view entry);
// -1 clears the selection; an index outside the list selects nothing.
void gf_comboSelect(WindowHandle combo, int index);
// Selects the first entry beginning with the prefix (case ignored); its index, or -1 (the
// selection is then unchanged).
int gf_comboSelectPrefix(WindowHandle combo, std::wstring_view prefix);
// The selected index, -1 for none.
int gf_comboSelection(WindowHandle combo);
std::optional<std::wstring> gf_comboEntry(WindowHandle combo, int index);

// Asks for a repaint of the band (the whole window without one).
void gf_invalidate(WindowHandle window, std::optional<Rect> band, bool erase);
// Queues the message for the window thread and returns at once; false without a window.
bool gf_postMessage(WindowHandle window, MessageId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// The window thread's calls; without a layer they fail (nullopt/null/false/-1) or do nothing.
std::optional<std::string> gf_registerWindowClass(std::wstring_view className);
WindowHandle gf_createMainWindow(const WindowLayout& layout);
WindowHandle gf_createControl(WindowHandle parent, const ControlLayout& layout);
WindowProc gf_subclassControl(WindowHandle control, WindowProc proc);
void gf_showWindow(WindowHandle window);
void gf_updateWindow(WindowHandle window);
void gf_setTopmost(WindowHandle window, bool topmost);
std::optional<WindowPlacement> gf_windowPlacement(WindowHandle window);
Rect gf_clientRect(WindowHandle window);
// Without a layer: the rectangle itself.
Rect gf_workAreaNear(const Rect& rect);
void gf_moveWindow(WindowHandle window, int x, int y);
PaintCanvas* gf_beginPaint(WindowHandle window);
void gf_endPaint(WindowHandle window);
// -1 without a layer.
int gf_runMessageLoop();
void gf_quitMessageLoop(int exitCode);

// What a window procedure hands on for a message it does not handle itself (DefWindowProc).
std::intptr_t gf_defaultWindowProc(WindowHandle window, MessageId message, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace ui
