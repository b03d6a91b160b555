// The FLTK layer's task queue and message loop, and the control calls, which run on the window
// thread whoever makes them.
#include "platform/ui/fltk/fltk_layer.h"

#include "platform/text/utf16.h"
#include "platform/ui/combo_prefix.h"
#include "platform/ui/fltk/fltk_widgets.h"
#include "platform/ui/fltk/fltk_window_layer.h"
#include "platform/ui/fltk_label.h"
#include "platform/ui/messages.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <unistd.h>

#include <cstdio>
#include <future>

namespace ui::fltk {
namespace {

// Lets other threads work with a window whose FLTK widgets are touched on one thread only. A
// control call looks up its record by handle, then runs its widget work directly or queues it and
// waits for the result. The queue is drained both by an FLTK awake callback and by the message
// loop, so tasks still run while a modal wait is in progress. Window messages go the other way,
// from the layer to the window's own procedure. Once the loop has ended the queue refuses new
// tasks, and control calls from other threads return their default answers.
void lf_drainCallback(void* layer) { static_cast<FltkLayer*>(layer)->drainFromAwake(); }

std::string lf_utf8(std::wstring_view text) {
    try {
        return text::gf_wideToUtf8(text);
    } catch (const text::ConversionError&) {
        return {};  // the program converts its texts from UTF-8, so this does not come from it
    }
}

// Null and invalid UTF-8 both give an empty string, so no ConversionError leaves a widget task by
// this route.
std::wstring lf_wide(const char* text) {
    if (text == nullptr) return {};
    try {
        return text::gf_utf8ToWide(text);
    } catch (const text::ConversionError&) {
        return {};
    }
}

}  // namespace

FltkLayer::FltkLayer() = default;

FltkLayer::~FltkLayer() {
    // The presenter is reset first, so that message boxes no longer reach a layer being destroyed.
    shell::gf_resetMessageBoxPresenter();
    if (closePipe_[0] >= 0) {
        // FLTK must stop watching the read end before it is closed, or it would go on polling a
        // dead descriptor.
        Fl::remove_fd(closePipe_[0]);
        ::close(closePipe_[0]);
        ::close(closePipe_[1]);
    }
}

// The flag is tested before the id is read, so until the window thread is known every caller
// counts as foreign.
bool FltkLayer::onWindowThread() const {
    return windowThreadKnown_.load() && std::this_thread::get_id() == windowThread_;
}

// Hands a task to the window thread without waiting for it. False means the loop has ended and the
// task will not run.
bool FltkLayer::queue(std::function<void()> task) {
    bool wake = false;
    {
        std::lock_guard lock(queueMutex_);
        if (loopEnded_) return false;
        queue_.push_back(std::move(task));
        // Only the first task since the last drain wakes FLTK; later ones ride along with that
        // callback, which keeps a burst from filling the awake ring.
        wake = !drainPending_;
        drainPending_ = true;
    }
    // FLTK runs the callback inside whatever wait the window thread is in, a menu's included.
    if (wake && Fl::awake(&lf_drainCallback, this) != 0) {
        std::lock_guard lock(queueMutex_);
        drainPending_ = false;  // the ring was full; the loop drains after its next wake-up
    }
    return true;
}

void FltkLayer::drainFromAwake() {
    {
        std::lock_guard lock(queueMutex_);
        // Cleared before draining, not after: a task queued during the drain then sends its own
        // wake-up instead of relying on one already spent.
        drainPending_ = false;
    }
    drainQueue();
}

void FltkLayer::drainQueue() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) return;
            // A task is taken out under the lock but run without it, so it may queue more work. If
            // it opens a modal wait, a nested drain continues with the next task and cannot run
            // this one twice.
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

// Runs the task on the window thread and returns after it has finished. The window thread must
// take the direct path, since waiting for its own queue would block forever. False means the task
// never ran, so callers preset their result variables to the answer for that case.
bool FltkLayer::runOnWindowThread(const std::function<void()>& task) {
    if (onWindowThread()) {
        task();
        return true;
    }
    std::packaged_task<void()> job(task);
    std::future<void> done = job.get_future();
    // packaged_task cannot be copied, which std::function requires, so the lambda refers to the
    // local job; the wait below keeps this frame alive until the job has run. An exception from
    // the task reaches the caller through get().
    if (!queue([&job] { job(); })) return false;
    done.get();
    return true;
}

// A handle is the address of its record. It is only compared with the known records and never
// dereferenced, so a null or foreign handle just gives nullptr.
ControlRecord* FltkLayer::record(WindowHandle handle) {
    std::lock_guard lock(controlsMutex_);
    for (const auto& r : controls_) {
        if (reinterpret_cast<WindowHandle>(r.get()) == handle) return r.get();
    }
    return nullptr;
}

WindowHandle FltkLayer::mainHandle() const { return reinterpret_cast<WindowHandle>(published_.load()); }

WindowHandle FltkLayer::mainWindow() { return mainHandle(); }

WindowHandle FltkLayer::control(WindowHandle window, ControlId id) {
    // The separate null test matters when no window is published: a null handle would then equal
    // mainHandle().
    if (window == nullptr || window != mainHandle()) return nullptr;
    std::lock_guard lock(controlsMutex_);
    for (const auto& r : controls_) {
        if (r->id == id) return reinterpret_cast<WindowHandle>(r.get());
    }
    return nullptr;
}

void FltkLayer::setCheck(WindowHandle control, bool checked) {
    ControlRecord* r = record(control);
    // The kind test protects the cast below; a handle of another kind is ignored.
    if (r == nullptr || r->kind != ControlKind::checkBox) return;
    runOnWindowThread([&] { static_cast<CheckBoxWidget*>(r->widget)->checked(checked); });
}

bool FltkLayer::isChecked(WindowHandle control) {
    ControlRecord* r = record(control);
    if (r == nullptr || r->kind != ControlKind::checkBox) return false;
    bool checked = false;
    runOnWindowThread([&] { checked = static_cast<CheckBoxWidget*>(r->widget)->checked(); });
    return checked;
}

// Returns whether the text was applied. The meaning depends on the kind: an edit field takes the
// text, a button its label, a combo box selects the entry with exactly this text, and a check box
// is left alone with false.
bool FltkLayer::setText(WindowHandle control, std::wstring_view text) {
    ControlRecord* r = record(control);
    if (r == nullptr) return false;
    const std::string utf8 = lf_utf8(text);
    bool set = false;
    runOnWindowThread([&] {
        switch (r->kind) {
            case ControlKind::editField:
                set = static_cast<EditWidget*>(r->widget)->value(utf8.c_str()) != 0 || utf8.empty();
                break;
            case ControlKind::pushButton:
                // label() keeps only the pointer, so the string has to live in the record as long
                // as the widget shows it.
                r->label = gf_fltkLabelText(utf8);
                r->widget->label(r->label.c_str());
                r->widget->redraw();
                set = true;
                break;
            case ControlKind::comboBox: {
                // A combo box's text is its selection: the entry with that text, when there is one.
                int found = -1;
                for (std::size_t i = 0; i < r->entries.size(); ++i) {
                    if (r->entries[i] == text) {
                        found = static_cast<int>(i);
                        break;
                    }
                }
                if (found >= 0) static_cast<Fl_Choice*>(r->widget)->value(found);
                set = found >= 0;
                break;
            }
            case ControlKind::checkBox:
                break;
        }
    });
    return set;
}

// Empty optional and empty string differ: the first means an unknown control or an ended loop, the
// second a control without text, such as a combo box with nothing selected.
std::optional<std::wstring> FltkLayer::text(WindowHandle control) {
    ControlRecord* r = record(control);
    if (r == nullptr) return std::nullopt;
    std::optional<std::wstring> result;
    runOnWindowThread([&] {
        switch (r->kind) {
            case ControlKind::editField:
                result = lf_wide(static_cast<EditWidget*>(r->widget)->value());
                break;
            case ControlKind::comboBox: {
                const int index = static_cast<Fl_Choice*>(r->widget)->value();
                result = index >= 0 && index < static_cast<int>(r->entries.size())
                             ? r->entries[static_cast<std::size_t>(index)]
                             : std::wstring();
                break;
            }
            case ControlKind::pushButton:
            case ControlKind::checkBox:
                result = lf_wide(r->widget->label());
                break;
        }
    });
    return result;
}

void FltkLayer::enable(WindowHandle control, bool enabled) {
    ControlRecord* r = record(control);
    if (r == nullptr) return;
    runOnWindowThread([&] {
        if (enabled)
            r->widget->activate();
        else
            r->widget->deactivate();
    });
}

bool FltkLayer::isEnabled(WindowHandle control) {
    ControlRecord* r = record(control);
    if (r == nullptr) return false;
    bool active = false;
    runOnWindowThread([&] { active = r->widget->active() != 0; });
    return active;
}

void FltkLayer::show(std::string_view text, std::string_view caption, shell::MessageIcon icon) {
    // The views need not end in a zero byte, which FLTK's C strings require, hence the copies.
    const std::string message(text);
    const std::string title(caption);
    const bool shown = runOnWindowThread([&] {
        fl_message_title(title.c_str());
        // The text goes through "%s" so that a percent sign in it is not read as a format.
        if (icon == shell::MessageIcon::information)
            fl_message("%s", message.c_str());
        else
            fl_alert("%s", message.c_str());
    });
    // After the message loop has ended nobody could close a box; the user still reads the text.
    if (!shown) std::fputs(shell::gf_messageBoxLine(text, caption, icon).c_str(), stderr);
}

void FltkLayer::rebuildMenu(ControlRecord& r, int selection) {
    // The item array points into menuLabels, so both are rebuilt together and handed over anew.
    r.menuItems.clear();
    for (const std::string& label : r.menuLabels) {
        Fl_Menu_Item item{};
        item.text = label.c_str();
        item.labelfont_ = windowFont;
        item.labelsize_ = windowFontSize;
        r.menuItems.push_back(item);
    }
    // An item without text ends the array; FLTK reads items until it meets one.
    r.menuItems.push_back(Fl_Menu_Item{});
    auto* choice = static_cast<Fl_Choice*>(r.widget);
    choice->menu(r.menuItems.data());
    // The selection must be set again for the new array; an index outside the entries, such as -1,
    // leaves nothing selected.
    if (selection >= 0 && selection < static_cast<int>(r.entries.size()))
        choice->value(selection);
    else
        choice->value(-1);
    choice->redraw();
}

void FltkLayer::comboReset(WindowHandle combo) {
    ControlRecord* r = record(combo);
    if (r == nullptr || r->kind != ControlKind::comboBox) return;
    runOnWindowThread([&] {
        // Entries and menu labels run in parallel, one label per entry at the same index, so they
        // are cleared together.
        r->entries.clear();
        r->menuLabels.clear();
        rebuildMenu(*r, -1);
    });
}

int FltkLayer::comboAdd(WindowHandle combo, std::wstring_view entry) {
    ControlRecord* r = record(combo);
    if (r == nullptr || r->kind != ControlKind::comboBox) return -1;
    const std::string label = gf_fltkLabelText(lf_utf8(entry));
    int index = -1;
    runOnWindowThread([&] {
        // Read before the rebuild, which replaces the menu, so that adding an entry keeps the
        // user's choice.
        const int selected = static_cast<Fl_Choice*>(r->widget)->value();
        r->entries.emplace_back(entry);
        // Growing this vector can move the strings that the current menu items point to, so the
        // whole menu is rebuilt after each addition.
        r->menuLabels.push_back(label);
        rebuildMenu(*r, selected);
        index = static_cast<int>(r->entries.size()) - 1;
    });
    return index;
}

void FltkLayer::comboSelect(WindowHandle combo, int index) {
    ControlRecord* r = record(combo);
    if (r == nullptr || r->kind != ControlKind::comboBox) return;
    runOnWindowThread([&] {
        auto* choice = static_cast<Fl_Choice*>(r->widget);
        choice->value(index >= 0 && index < static_cast<int>(r->entries.size()) ? index : -1);
        choice->redraw();
    });
}

// Selects the first entry that matches: with "COM1" and "COM10", the prefix "com1" gives 0. An
// empty prefix matches the first entry, and without a match the selection stays and -1 is
// returned.
int FltkLayer::comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) {
    ControlRecord* r = record(combo);
    if (r == nullptr || r->kind != ControlKind::comboBox) return -1;
    int found = -1;
    runOnWindowThread([&] {
        for (std::size_t i = 0; i < r->entries.size(); ++i) {
            if (gf_startsWithIgnoringCase(r->entries[i], prefix)) {
                found = static_cast<int>(i);
                static_cast<Fl_Choice*>(r->widget)->value(found);
                r->widget->redraw();
                return;
            }
        }
    });
    return found;
}

int FltkLayer::comboSelection(WindowHandle combo) {
    ControlRecord* r = record(combo);
    if (r == nullptr || r->kind != ControlKind::comboBox) return -1;
    int selected = -1;
    runOnWindowThread([&] { selected = static_cast<Fl_Choice*>(r->widget)->value(); });
    return selected;
}

std::optional<std::wstring> FltkLayer::comboEntry(WindowHandle combo, int index) {
    ControlRecord* r = record(combo);
    if (r == nullptr || r->kind != ControlKind::comboBox) return std::nullopt;
    std::optional<std::wstring> entry;
    runOnWindowThread([&] {
        if (index >= 0 && index < static_cast<int>(r->entries.size()))
            entry = r->entries[static_cast<std::size_t>(index)];
    });
    return entry;
}

void FltkLayer::invalidate(WindowHandle window, std::optional<Rect> band, bool) {
    if (window == nullptr || window != mainHandle()) return;
    // The band is captured by value because the queued task can run after this call has returned.
    // Right and bottom are exclusive: a band from 10 to 30 damages 20 pixels.
    auto damage = [this, band] {
        MainWindowWidget* w = main_->widget;
        if (band)
            w->damage(FL_DAMAGE_ALL, band->left, band->top, band->right - band->left, band->bottom - band->top);
        else
            w->redraw();
    };
    if (onWindowThread())
        damage();
    else
        queue(damage);
}

// Queues even when called on the window thread, so the window procedure handles the message later
// and not inside the caller. False means a wrong window or an ended loop.
bool FltkLayer::post(WindowHandle window, PostedMessage message) {
    if (window == nullptr || window != mainHandle()) return false;
    return queue([this, message] { send(message.id, message.wParam, message.lParam); });
}

// Calls the window procedure at once on the calling thread, without a queue; post() is the way in
// from other threads. The answer is 0 while there is no window or procedure.
std::intptr_t FltkLayer::send(MessageId message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!main_ || main_->proc == nullptr) return 0;
    return main_->proc(mainHandle(), message, wParam, lParam);
}

// The lParam carries the same handle that control() returns, so the receiver can compare the two;
// the const_cast exists only because handles are not const.
void FltkLayer::notify(const ControlRecord& r, std::uint16_t notification) {
    send(WM_COMMAND, gf_commandWParam(r.id, notification),
         reinterpret_cast<std::intptr_t>(reinterpret_cast<WindowHandle>(const_cast<ControlRecord*>(&r))));
}

// Offers Enter to the control's own procedure as a carriage return; false tells the caller that no
// procedure took it.
bool FltkLayer::enterKey(ControlRecord& r) {
    if (r.proc == nullptr) return false;
    r.proc(reinterpret_cast<WindowHandle>(&r), WM_CHAR, L'\r', 0);
    return true;
}

void FltkLayer::paint(FltkCanvas& canvas) {
    // The canvas is lent only for the duration of WM_PAINT, during which beginPaint() hands it
    // out. At other times beginPaint() returns nullptr, so nothing can draw outside a paint.
    paintCanvas_ = &canvas;
    send(WM_PAINT, 0, 0);
    paintCanvas_ = nullptr;
}

PaintCanvas* FltkLayer::beginPaint(WindowHandle window) {
    if (window == nullptr || window != mainHandle()) return nullptr;
    return paintCanvas_;
}

void FltkLayer::endPaint(WindowHandle) {}

int FltkLayer::runMessageLoop() {
    // Runs what was queued before the loop began. If one of those tasks quits, the loop ends
    // without ever waiting.
    drainQueue();
    while (!quitCode_) {
        Fl::wait();
        drainQueue();
    }
    {
        std::lock_guard lock(queueMutex_);
        // Set under the lock that queue() checks, so each task is either accepted before this
        // point and run by the last drain, or refused. Without that last drain an accepted caller
        // would wait forever.
        loopEnded_ = true;
    }
    // Callers already waiting get their answer; later ones are refused.
    drainQueue();
    // Read after the last drain, so a quit task still in the queue replaces the earlier code.
    const int code = *quitCode_;
    quitCode_.reset();
    return code;
}

// The code is stored on the window thread in both cases, so the loop can read it without a lock.
// Queuing also wakes a loop that is waiting in FLTK.
void FltkLayer::quitMessageLoop(int exitCode) {
    if (onWindowThread())
        quitCode_ = exitCode;
    else
        queue([this, exitCode] { quitCode_ = exitCode; });
}

}  // namespace ui::fltk

namespace ui {

std::unique_ptr<WindowLayer> gf_makeFltkWindowLayer() { return std::make_unique<fltk::FltkLayer>(); }

}  // namespace ui
