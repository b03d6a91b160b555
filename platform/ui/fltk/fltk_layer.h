// Inside the FLTK window layer: the layer with its task queue, and the records behind handles.
#pragma once

#include "platform/shell/message_box.h"
#include "platform/ui/fltk/fltk_canvas.h"
#include "platform/ui/window_layer.h"

#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Widget.H>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ui::fltk {

class FltkLayer;
class MainWindowWidget;

// What a control handle points at. Only the window thread touches the widget.
struct ControlRecord {
    ControlKind kind = ControlKind::pushButton;
    ControlId id = 0;
    Fl_Widget* widget = nullptr;  // owned by the main window
    WindowProc proc = nullptr;    // an edit field's procedure once subclassed
    FltkLayer* layer = nullptr;   // where a click or pick is reported
    std::uint16_t notification = 0;
    std::string label;  // a push button's label, which FLTK does not copy
    // A combo box: the entries as given, the labels FLTK shows and the item array over them.
    std::vector<std::wstring> entries;
    std::vector<std::string> menuLabels;
    std::vector<Fl_Menu_Item> menuItems;
};

struct MainRecord {
    MainWindowWidget* widget = nullptr;
    WindowProc proc = nullptr;
    std::string title;
};

class FltkLayer : public WindowLayer, public shell::MessageBoxPresenter {
public:
    FltkLayer();
    ~FltkLayer() override;

    WindowHandle mainWindow() override;
    WindowHandle control(WindowHandle window, ControlId id) override;
    void setCheck(WindowHandle control, bool checked) override;
    bool isChecked(WindowHandle control) override;
    bool setText(WindowHandle control, std::wstring_view text) override;
    std::optional<std::wstring> text(WindowHandle control) override;
    void enable(WindowHandle control, bool enabled) override;
    bool isEnabled(WindowHandle control) override;
    void comboReset(WindowHandle combo) override;
    int comboAdd(WindowHandle combo, std::wstring_view entry) override;
    void comboSelect(WindowHandle combo, int index) override;
    int comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) override;
    int comboSelection(WindowHandle combo) override;
    std::optional<std::wstring> comboEntry(WindowHandle combo, int index) override;
    void invalidate(WindowHandle window, std::optional<Rect> band, bool erase) override;
    bool post(WindowHandle window, PostedMessage message) override;

    std::optional<std::string> registerWindowClass(std::wstring_view className) override;
    WindowHandle createMainWindow(const WindowLayout& layout) override;
    WindowHandle createControl(WindowHandle parent, const ControlLayout& layout) override;
    WindowProc subclassControl(WindowHandle control, WindowProc proc) override;
    void showWindow(WindowHandle window) override;
    void updateWindow(WindowHandle window) override;
    void setTopmost(WindowHandle window, bool topmost) override;
    std::optional<WindowPlacement> placement(WindowHandle window) override;
    Rect clientRect(WindowHandle window) override;
    Rect workAreaNear(const Rect& rect) override;
    void moveWindow(WindowHandle window, int x, int y) override;
    PaintCanvas* beginPaint(WindowHandle window) override;
    void endPaint(WindowHandle window) override;
    int runMessageLoop() override;
    void quitMessageLoop(int exitCode) override;

    // A modal box on the window thread; the caller waits until it is closed.
    void show(std::string_view text, std::string_view caption, shell::MessageIcon icon) override;

    // Window thread: hands a message to the main window's procedure.
    std::intptr_t send(MessageId message, std::uintptr_t wParam, std::intptr_t lParam);
    // Window thread: the main window paints itself through WM_PAINT on this canvas.
    void paint(FltkCanvas& canvas);
    // Window thread: a control's click, pick or key, as WM_COMMAND.
    void notify(const ControlRecord& record, std::uint16_t notification);
    // Window thread: Enter in an edit field, through its procedure; true when consumed.
    bool enterKey(ControlRecord& record);
    // Window thread, from FLTK's wake-up: runs what other threads queued.
    void drainFromAwake();
    // Window thread: SIGTERM or SIGINT arrived; asks the procedure for WM_CLOSE.
    void closeFromSignal();

private:
    bool onWindowThread() const;
    // Runs the task on the window thread and returns when it is done; false (not run) once the
    // message loop has ended.
    bool runOnWindowThread(const std::function<void()>& task);
    // Queues the task for the window thread and wakes it; false once the loop has ended.
    bool queue(std::function<void()> task);
    void drainQueue();
    ControlRecord* record(WindowHandle handle);
    WindowHandle mainHandle() const;
    void rebuildMenu(ControlRecord& record, int selection);

    std::thread::id windowThread_;
    std::atomic<bool> windowThreadKnown_{false};
    std::unique_ptr<MainRecord> main_;
    std::atomic<MainRecord*> published_{nullptr};

    mutable std::mutex controlsMutex_;  // guards the list; the widgets stay the window thread's
    std::deque<std::unique_ptr<ControlRecord>> controls_;

    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    bool drainPending_ = false;
    bool loopEnded_ = false;

    std::optional<int> quitCode_;  // window thread
    FltkCanvas* paintCanvas_ = nullptr;
    bool wantAbove_ = false;  // window thread
    int closePipe_[2] = {-1, -1};
};

}  // namespace ui::fltk
