// The window layer the program calls on its window and controls, Win32-shaped: controls by
// id, check marks, texts, combo boxes, enabled states, invalidated bands and posted messages.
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

// Left and top inside, right and bottom outside, in window pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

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

    virtual void comboReset(WindowHandle combo) = 0;
    virtual int comboAdd(WindowHandle combo, std::wstring_view entry) = 0;
    virtual void comboSelect(WindowHandle combo, int index) = 0;
    virtual int comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) = 0;
    virtual int comboSelection(WindowHandle combo) = 0;
    virtual std::optional<std::wstring> comboEntry(WindowHandle combo, int index) = 0;

    virtual void invalidate(WindowHandle window, std::optional<Rect> band, bool erase) = 0;
    virtual bool post(WindowHandle window, PostedMessage message) = 0;
    // On top of all other windows, or released from there; no move, no resize. From any thread.
    virtual void setTopmost(WindowHandle window, bool topmost) = 0;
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
void gf_setTopmost(WindowHandle window, bool topmost);
// Queues the message for the window thread and returns at once; false without a window.
bool gf_postMessage(WindowHandle window, MessageId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace ui
