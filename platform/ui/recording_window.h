// A window for tests: it keeps its controls' states, records every call, and runs control
// calls on its own window thread while the caller waits, as a real window does.
#pragma once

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

enum class ControlKind { checkBox, comboBox, editField, pushButton };

struct ControlState {
    ControlId id = 0;
    ControlKind kind = ControlKind::checkBox;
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

    // Called on the window thread for each control call before it takes effect, e.g. to check
    // that a lock the window thread would need is free at that moment.
    void setCallObserver(std::function<void(const ControlCall&)> observer);

    std::vector<ControlCall> calls();
    std::optional<ControlState> state(ControlId id);
    std::vector<PostedMessage> posted() const;
    std::vector<Invalidation> invalidations() const;
    // The last on-top state set, nothing before the first.
    std::optional<bool> topmost() const;
    std::thread::id windowThreadId() const { return thread_.get_id(); }

    WindowHandle mainWindow() override;
    WindowHandle control(WindowHandle window, ControlId id) override;
    void setCheck(WindowHandle control, bool checked) override;
    bool isChecked(WindowHandle control) override;
    bool setText(WindowHandle control, std::wstring_view text) override;
    std::optional<std::wstring> text(WindowHandle control) override;
    void enable(WindowHandle control, bool enabled) override;
    void comboReset(WindowHandle combo) override;
    int comboAdd(WindowHandle combo, std::wstring_view entry) override;
    void comboSelect(WindowHandle combo, int index) override;
    int comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) override;
    int comboSelection(WindowHandle combo) override;
    std::optional<std::wstring> comboEntry(WindowHandle combo, int index) override;
    void invalidate(WindowHandle window, std::optional<Rect> band, bool erase) override;
    bool post(WindowHandle window, PostedMessage message) override;
    void setTopmost(WindowHandle window, bool topmost) override;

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
    std::vector<PostedMessage> posted_;
    std::vector<Invalidation> invalidations_;
    std::optional<bool> topmost_;

    std::thread thread_;
};

}  // namespace ui
