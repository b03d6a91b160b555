// A window for tests: it keeps its controls' states, records every call, and runs control
// calls on its own window thread while the caller waits, as a real window does. The main
// window's own calls (creation, placement, painting, the message loop) run on the caller's
// thread, which plays the program's window thread.
#pragma once

#include "platform/ui/recording_canvas.h"
#include "platform/ui/window_layer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ui {

struct ControlState {
    ControlId id = 0;
    ControlKind kind = ControlKind::checkBox;
    ControlLayout created;      // as gf_createControl made it (empty for addControl)
    WindowProc proc = nullptr;  // the subclass procedure of an edit field
    bool checked = false;
    bool enabled = true;
    std::wstring text;
    std::vector<std::wstring> entries;
    int selection = -1;
};

enum class CallKind {
    setCheck,
    isChecked,
    setText,
    text,
    enable,
    comboReset,
    comboAdd,
    comboSelect,
    comboSelectPrefix,
    comboSelection,
    comboEntry,
    isEnabled,
};

// One control call as the window thread received it; `value` is the check mark, enabled
// state or index the call carried.
struct ControlCall {
    CallKind kind = CallKind::setCheck;
    ControlId id = 0;
    std::wstring text;
    int value = 0;
    friend bool operator==(const ControlCall&, const ControlCall&) = default;
};

struct Invalidation {
    std::optional<Rect> band;
    bool erase = false;
    friend bool operator==(const Invalidation&, const Invalidation&) = default;
};

class RecordingWindow : public WindowLayer {
public:
    RecordingWindow();
    ~RecordingWindow() override;
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    // Makes this the process's window layer until destruction.
    void install();

    WindowHandle addControl(ControlId id, ControlKind kind);
    // All controls in creation order.
    std::vector<ControlState> controls();

    // What the main window's calls answer and what they were given.
    void failRegistration(std::string reason) { registrationFailure_ = std::move(reason); }
    void failMainWindow() { mainWindowFails_ = true; }
    void setWorkArea(const Rect& area) { workArea_ = area; }
    void setPlacement(const WindowPlacement& placement) { placement_ = placement; }
    std::optional<WindowLayout> createdWindow() const { return createdWindow_; }
    bool shown() const { return shown_; }
    std::optional<bool> topmost() const { return topmost_; }
    std::vector<Point> moves() const { return moves_; }
    // The canvas WM_PAINT draws on; cleared by each beginPaint.
    RecordingCanvas& canvas() { return canvas_; }
    // Posted messages not yet taken by runMessageLoop.
    std::size_t pendingPosts() const;

    // Called on the window thread for each control call before it takes effect, e.g. to check
    // that a lock the window thread would need is free at that moment.
    void setCallObserver(std::function<void(const ControlCall&)> observer);

    std::vector<ControlCall> calls();
    std::optional<ControlState> state(ControlId id);
    std::vector<PostedMessage> posted() const;
    std::vector<Invalidation> invalidations() const;
    std::thread::id windowThreadId() const { return thread_.get_id(); }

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
    // Hands the posted messages to the window procedure, in order, until quitMessageLoop.
    int runMessageLoop() override;
    void quitMessageLoop(int exitCode) override;

private:
    // Runs the task on the window thread and returns when it is done (directly when called
    // from the window thread itself).
    void runOnWindowThread(const std::function<void()>& task);
    void windowLoop();
    ControlState* find(WindowHandle handle);
    // Records the call, lets the observer see it, then applies `apply` to the control.
    template <typename Result>
    Result controlCall(WindowHandle handle, ControlCall call, Result none,
                       const std::function<Result(ControlState&)>& apply);

    // Window-thread state: only touched from inside runOnWindowThread.
    std::deque<ControlState> controls_;
    std::vector<ControlCall> calls_;
    std::function<void(const ControlCall&)> observer_;
    char mainWindowTag_ = 0;
    bool installed_ = false;

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;

    mutable std::mutex asyncMutex_;
    std::condition_variable postedReady_;
    std::vector<PostedMessage> posted_;
    std::deque<PostedMessage> pending_;
    std::vector<Invalidation> invalidations_;
    std::optional<int> quitCode_;

    // The main window's, on the caller's thread.
    std::optional<std::string> registrationFailure_;
    bool mainWindowFails_ = false;
    std::optional<WindowLayout> createdWindow_;
    std::optional<WindowPlacement> placement_;
    Rect workArea_{0, 0, 1920, 1080};
    bool shown_ = false;
    std::optional<bool> topmost_;
    std::vector<Point> moves_;
    RecordingCanvas canvas_;
    bool painting_ = false;

    std::thread thread_;
};

}  // namespace ui
