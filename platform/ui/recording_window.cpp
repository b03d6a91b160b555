// The recording window and its window thread.
#include "platform/ui/recording_window.h"

#include "platform/ui/combo_prefix.h"
#include "platform/ui/messages.h"

#include <future>

namespace ui {

// Keeps controls in memory and carries out control calls on a thread started here; thread_ is the
// last member, so the queue it reads already exists. Calls on a check mark, text, enabled state or
// combo list go through controlCall, which queues a task, waits for it, and in it finds the
// control, logs the call and applies it. Posted messages and invalidations bypass that thread and
// sit behind asyncMutex_, from where runMessageLoop hands the messages to the window procedure.
// The main window's own state has no lock, so one thread must create the window, paint and run the
// loop.
RecordingWindow::RecordingWindow() : thread_([this] { windowLoop(); }) {}

RecordingWindow::~RecordingWindow() {
    // If another layer has been set since install(), it stays in place.
    if (installed_ && gf_windowLayer() == this) gf_resetWindowLayer();
    {
        std::lock_guard lock(queueMutex_);
        // Set under the mutex, so that the thread cannot miss it between testing its wait
        // condition and going to sleep.
        stopping_ = true;
    }
    queueReady_.notify_all();
    thread_.join();
}

void RecordingWindow::install() {
    installed_ = true;
    gf_setWindowLayer(this);
}

void RecordingWindow::windowLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when stopping_ is set, so tasks queued before
            // the stop still run.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so other threads can queue work meanwhile.
        task();
    }
}

void RecordingWindow::runOnWindowThread(const std::function<void()>& task) {
    // Queueing from the window thread would wait for a task that only this same thread can run. A
    // nested call, such as an observer asking for state(), therefore runs at once.
    if (std::this_thread::get_id() == thread_.get_id()) {
        task();
        return;
    }
    // The packaged task holds on to an exception for the waiting caller; escaping from windowLoop,
    // it would end the program.
    std::packaged_task<void()> job(task);
    std::future<void> done = job.get_future();
    {
        std::lock_guard lock(queueMutex_);
        // The queue gets only a reference to job, which lives on this stack, so this function must
        // not return before the task has run.
        queue_.emplace_back([&job] { job(); });
    }
    queueReady_.notify_one();
    done.get();  // rethrows what the task threw
}

// A handle is the address of an element of controls_. Adding at the end of a deque does not move
// its elements and nothing here removes one, so handles stay valid; an unknown handle is only
// compared, not followed.
ControlState* RecordingWindow::find(WindowHandle handle) {
    for (ControlState& c : controls_) {
        if (reinterpret_cast<WindowHandle>(&c) == handle) return &c;
    }
    return nullptr;
}

// An unknown handle gives `none` and leaves no record. The id is filled in from the control, which
// is why callers pass 0. As the call is logged before `apply` runs, an observer finds it in
// calls() already but still sees the old state: on setCheck(true) for a clear box, state() shows
// it unchecked.
template <typename Result>
Result RecordingWindow::controlCall(WindowHandle handle, ControlCall call, Result none,
                                    const std::function<Result(ControlState&)>& apply) {
    Result result = none;
    runOnWindowThread([&] {
        ControlState* c = find(handle);
        if (c == nullptr) return;
        call.id = c->id;
        calls_.push_back(call);
        if (observer_) observer_(call);
        result = apply(*c);
    });
    return result;
}

// Ids are not checked for duplicates: control() and state() answer with the first one made, and a
// later one is reached only by its handle.
WindowHandle RecordingWindow::addControl(ControlId id, ControlKind kind) {
    WindowHandle handle = nullptr;
    runOnWindowThread([&] {
        ControlState& c = controls_.emplace_back();
        c.id = id;
        c.kind = kind;
        handle = reinterpret_cast<WindowHandle>(&c);
    });
    return handle;
}

void RecordingWindow::setCallObserver(std::function<void(const ControlCall&)> observer) {
    // Swapped on the window thread, so the observer cannot change while another thread's call is
    // using it.
    runOnWindowThread([&] { observer_ = std::move(observer); });
}

std::vector<ControlState> RecordingWindow::controls() {
    std::vector<ControlState> copy;
    // Copied on the window thread, so the list is consistent and later calls do not alter it.
    runOnWindowThread([&] { copy.assign(controls_.begin(), controls_.end()); });
    return copy;
}

std::vector<ControlCall> RecordingWindow::calls() {
    std::vector<ControlCall> copy;
    runOnWindowThread([&] { copy = calls_; });
    return copy;
}

std::optional<ControlState> RecordingWindow::state(ControlId id) {
    std::optional<ControlState> copy;
    runOnWindowThread([&] {
        for (const ControlState& c : controls_) {
            if (c.id == id) {
                copy = c;
                return;
            }
        }
    });
    return copy;
}

std::vector<PostedMessage> RecordingWindow::posted() const {
    std::lock_guard lock(asyncMutex_);
    return posted_;
}

std::vector<Invalidation> RecordingWindow::invalidations() const {
    std::lock_guard lock(asyncMutex_);
    return invalidations_;
}

// The address of the tag serves as a unique, non-null handle; it is compared but not read through.
WindowHandle RecordingWindow::mainWindow() { return reinterpret_cast<WindowHandle>(&mainWindowTag_); }

WindowHandle RecordingWindow::control(WindowHandle window, ControlId id) {
    if (window != mainWindow()) return nullptr;
    WindowHandle handle = nullptr;
    runOnWindowThread([&] {
        for (ControlState& c : controls_) {
            if (c.id == id) {
                handle = reinterpret_cast<WindowHandle>(&c);
                return;
            }
        }
    });
    return handle;
}

void RecordingWindow::setCheck(WindowHandle control, bool checked) {
    controlCall<bool>(control, {CallKind::setCheck, 0, {}, checked ? 1 : 0}, false, [&](ControlState& c) {
        c.checked = checked;
        return true;
    });
}

bool RecordingWindow::isChecked(WindowHandle control) {
    return controlCall<bool>(control, {CallKind::isChecked, 0, {}, 0}, false,
                             [](ControlState& c) { return c.checked; });
}

bool RecordingWindow::setText(WindowHandle control, std::wstring_view text) {
    // The result is false only when the handle is unknown.
    return controlCall<bool>(control, {CallKind::setText, 0, std::wstring(text), 0}, false, [&](ControlState& c) {
        c.text = text;
        return true;
    });
}

std::optional<std::wstring> RecordingWindow::text(WindowHandle control) {
    // An empty optional means an unknown control; a control without text gives an empty string.
    return controlCall<std::optional<std::wstring>>(control, {CallKind::text, 0, {}, 0}, std::nullopt,
                                                    [](ControlState& c) { return c.text; });
}

void RecordingWindow::enable(WindowHandle control, bool enabled) {
    controlCall<bool>(control, {CallKind::enable, 0, {}, enabled ? 1 : 0}, false, [&](ControlState& c) {
        c.enabled = enabled;
        return true;
    });
}

bool RecordingWindow::isEnabled(WindowHandle control) {
    return controlCall<bool>(control, {CallKind::isEnabled, 0, {}, 0}, false,
                             [](ControlState& c) { return c.enabled; });
}

void RecordingWindow::comboReset(WindowHandle combo) {
    controlCall<bool>(combo, {CallKind::comboReset, 0, {}, 0}, false, [](ControlState& c) {
        c.entries.clear();
        c.selection = -1;
        return true;
    });
}

int RecordingWindow::comboAdd(WindowHandle combo, std::wstring_view entry) {
    return controlCall<int>(combo, {CallKind::comboAdd, 0, std::wstring(entry), 0}, -1, [&](ControlState& c) {
        c.entries.emplace_back(entry);
        // The new entry's index: the third entry added gives 2.
        return static_cast<int>(c.entries.size()) - 1;
    });
}

void RecordingWindow::comboSelect(WindowHandle combo, int index) {
    controlCall<bool>(combo, {CallKind::comboSelect, 0, {}, index}, false, [&](ControlState& c) {
        // An index outside the list clears the selection, so with three entries both -1 and 3 give
        // -1. The log keeps the index as it was asked for.
        const bool inList = index >= 0 && index < static_cast<int>(c.entries.size());
        c.selection = inList ? index : -1;
        return inList;
    });
}

int RecordingWindow::comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) {
    return controlCall<int>(combo, {CallKind::comboSelectPrefix, 0, std::wstring(prefix), 0}, -1, [&](ControlState& c) {
        // The search starts at the top whatever is selected, and the first match wins: "be" in
        // "alpha", "beta", "bell" selects 1.
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            if (gf_startsWithIgnoringCase(c.entries[i], prefix)) {
                c.selection = static_cast<int>(i);
                return c.selection;
            }
        }
        // With no match the earlier selection stays, so -1 here does not mean that nothing is
        // selected.
        return -1;
    });
}

int RecordingWindow::comboSelection(WindowHandle combo) {
    return controlCall<int>(combo, {CallKind::comboSelection, 0, {}, 0}, -1,
                            [](ControlState& c) { return c.selection; });
}

std::optional<std::wstring> RecordingWindow::comboEntry(WindowHandle combo, int index) {
    return controlCall<std::optional<std::wstring>>(combo, {CallKind::comboEntry, 0, {}, index}, std::nullopt,
                                                    [&](ControlState& c) -> std::optional<std::wstring> {
                                                        // An index out of range answers like an unknown
                                                        // control, but the call has been logged.
                                                        if (index < 0 || index >= static_cast<int>(c.entries.size()))
                                                            return std::nullopt;
                                                        return c.entries[static_cast<std::size_t>(index)];
                                                    });
}

void RecordingWindow::invalidate(WindowHandle window, std::optional<Rect> band, bool erase) {
    if (window != mainWindow()) return;
    std::lock_guard lock(asyncMutex_);
    // Only recorded: no WM_PAINT is posted or sent for it.
    invalidations_.push_back({band, erase});
}

bool RecordingWindow::post(WindowHandle window, PostedMessage message) {
    if (window != mainWindow()) return false;
    {
        std::lock_guard lock(asyncMutex_);
        // posted_ keeps the whole history, while pending_ shrinks as the loop takes messages from
        // it.
        posted_.push_back(message);
        pending_.push_back(message);
    }
    postedReady_.notify_all();
    return true;
}

std::size_t RecordingWindow::pendingPosts() const {
    std::lock_guard lock(asyncMutex_);
    return pending_.size();
}

// An empty optional means success, the answer unless failRegistration gave a reason.
std::optional<std::string> RecordingWindow::registerWindowClass(std::wstring_view) { return registrationFailure_; }

WindowHandle RecordingWindow::createMainWindow(const WindowLayout& layout) {
    if (mainWindowFails_) return nullptr;
    // Stored before WM_CREATE goes out, because clientRect and placement answer the procedure only
    // once this is set.
    createdWindow_ = layout;
    // A placement set beforehand wins. Otherwise position and size become edges: 300 by 200 at
    // (100, 50) gives 100, 50, 400, 250.
    if (!placement_)
        placement_ = WindowPlacement{{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height}, false};
    if (layout.proc != nullptr) layout.proc(mainWindow(), WM_CREATE, 0, 0);
    return mainWindow();
}

WindowHandle RecordingWindow::createControl(WindowHandle parent, const ControlLayout& layout) {
    if (parent != mainWindow()) return nullptr;
    WindowHandle handle = nullptr;
    runOnWindowThread([&] {
        ControlState& c = controls_.emplace_back();
        c.id = layout.id;
        c.kind = layout.kind;
        c.created = layout;
        c.enabled = layout.enabled;
        // Only a push button shows its label as its text; for other kinds the label is found in
        // `created` alone.
        if (layout.kind == ControlKind::pushButton) c.text = layout.label;
        handle = reinterpret_cast<WindowHandle>(&c);
    });
    return handle;
}

WindowProc RecordingWindow::subclassControl(WindowHandle control, WindowProc proc) {
    WindowProc previous = nullptr;
    runOnWindowThread([&] {
        if (ControlState* c = find(control)) {
            // The first replacement gets the default procedure back, so the caller has something
            // to forward to; null means an unknown control.
            previous = c->proc != nullptr ? c->proc : &gf_defaultWindowProc;
            c->proc = proc;
        }
    });
    return previous;
}

void RecordingWindow::showWindow(WindowHandle window) {
    if (window == mainWindow()) shown_ = true;
}

void RecordingWindow::updateWindow(WindowHandle) {}

void RecordingWindow::setTopmost(WindowHandle window, bool topmost) {
    if (window == mainWindow()) topmost_ = topmost;
}

std::optional<WindowPlacement> RecordingWindow::placement(WindowHandle window) {
    // A placement given through setPlacement is not reported until the main window has been
    // created.
    if (window != mainWindow() || !createdWindow_) return std::nullopt;
    return placement_;
}

Rect RecordingWindow::clientRect(WindowHandle window) {
    if (window != mainWindow() || !createdWindow_) return Rect{};
    // No frame is modelled, so the client area is the full size asked for at creation.
    return Rect{0, 0, createdWindow_->width, createdWindow_->height};
}

Rect RecordingWindow::workAreaNear(const Rect&) { return workArea_; }

void RecordingWindow::moveWindow(WindowHandle window, int x, int y) {
    if (window != mainWindow() || !placement_) return;
    Rect& r = placement_->normal;
    // The right side is worked out from the old edges before r changes, which keeps the size: 100,
    // 50, 400, 250 moved to (10, 20) becomes 10, 20, 310, 220.
    r = Rect{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    moves_.push_back(Point{x, y});
}

PaintCanvas* RecordingWindow::beginPaint(WindowHandle window) {
    // A second begin before endPaint gets null, which also keeps the first paint's canvas from
    // being cleared.
    if (window != mainWindow() || painting_) return nullptr;
    painting_ = true;
    canvas_.clear();
    return &canvas_;
}

void RecordingWindow::endPaint(WindowHandle window) {
    if (window == mainWindow()) painting_ = false;
}

int RecordingWindow::runMessageLoop() {
    for (;;) {
        PostedMessage message;
        {
            std::unique_lock lock(asyncMutex_);
            postedReady_.wait(lock, [this] { return quitCode_.has_value() || !pending_.empty(); });
            // As with WM_QUIT, the quit comes once the messages posted before it are handled.
            if (pending_.empty()) {
                const int code = *quitCode_;
                // Used up here, so a later run of the loop does not end on the old code.
                quitCode_.reset();
                return code;
            }
            message = pending_.front();
            pending_.pop_front();
        }
        // Called with asyncMutex_ released, since the procedure may itself post or quit, and both
        // lock it. Without a window or procedure the message is dropped.
        if (createdWindow_ && createdWindow_->proc != nullptr)
            createdWindow_->proc(mainWindow(), message.id, message.wParam, message.lParam);
    }
}

void RecordingWindow::quitMessageLoop(int exitCode) {
    {
        std::lock_guard lock(asyncMutex_);
        // A quit set before the loop starts is kept for it, and a second one replaces the first
        // code.
        quitCode_ = exitCode;
    }
    postedReady_.notify_all();
}

}  // namespace ui
