// The window layer: null-safe calls, and the recording window with its window thread.
#include "platform/ui/window_layer.h"

#include "platform/ui/recording_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Calls the window layer's free functions first with no window and then with a RecordingWindow
// behind them. Installing the recorder makes it the main window; a control must be added before
// its id can be looked up, and the tests then read back the recorded state, calls, invalidations
// and posted messages. Control calls run on the recorder's own window thread while the caller
// waits, and an observer set by the test runs there at the moment of the update.
TEST(WindowLayer, WithoutAWindowEveryCallDoesNothing) {
    // A window installed earlier in the same process would otherwise answer the calls below.
    ui::gf_resetWindowLayer();
    EXPECT_EQ(ui::gf_mainWindow(), nullptr);
    EXPECT_EQ(ui::gf_controlById(nullptr, 7), nullptr);
    ui::gf_setCheck(nullptr, true);
    EXPECT_FALSE(ui::gf_setText(nullptr, L"x"));
    EXPECT_FALSE(ui::gf_controlText(nullptr).has_value());
    EXPECT_EQ(ui::gf_comboAdd(nullptr, L"1"), -1);
    EXPECT_EQ(ui::gf_comboSelection(nullptr), -1);
    EXPECT_FALSE(ui::gf_postMessage(nullptr, ui::appMessageBase + 1));

    // A window without the control: the look-up gives null and calls on null do nothing.
    ui::RecordingWindow window;
    window.install();
    EXPECT_EQ(ui::gf_controlById(ui::gf_mainWindow(), 99), nullptr);
    ui::gf_setCheck(ui::gf_controlById(ui::gf_mainWindow(), 99), true);
    // The call on null must stop in the layer; had it reached the recorder, it would be listed
    // here.
    EXPECT_TRUE(window.calls().empty());
}

TEST(RecordingWindow, ControlsKeepWhatTheyWereGiven) {
    ui::RecordingWindow window;
    window.install();
    window.addControl(10, ui::ControlKind::checkBox);
    window.addControl(20, ui::ControlKind::comboBox);
    window.addControl(30, ui::ControlKind::editField);
    const ui::WindowHandle main = ui::gf_mainWindow();

    ui::gf_setCheck(ui::gf_controlById(main, 10), true);
    ui::gf_enableControl(ui::gf_controlById(main, 10), false);
    EXPECT_TRUE(ui::gf_isChecked(ui::gf_controlById(main, 10)));
    EXPECT_FALSE(window.state(10)->enabled);

    const ui::WindowHandle combo = ui::gf_controlById(main, 20);
    for (const wchar_t* entry : {L"KLAX", L"EHAM", L"eddf", L"EDDM"}) ui::gf_comboAdd(combo, entry);
    // The entries count from 0, so eddf is 2 and EDDM is 3; a search that minded case would give
    // 3.
    EXPECT_EQ(ui::gf_comboSelectPrefix(combo, L"EDD"), 2);  // case ignored, first match
    EXPECT_EQ(ui::gf_comboSelectPrefix(combo, L"ZZ"), -1);
    // The failed search for ZZ returned -1 but left the earlier selection in place.
    EXPECT_EQ(ui::gf_comboSelection(combo), 2);
    // With four entries, 7 is out of range; that clears the selection instead of keeping the old
    // one.
    ui::gf_comboSelect(combo, 7);
    EXPECT_EQ(ui::gf_comboSelection(combo), -1);
    EXPECT_EQ(ui::gf_comboEntry(combo, 1), L"EHAM");
    ui::gf_comboReset(combo);
    EXPECT_TRUE(window.state(20)->entries.empty());

    EXPECT_TRUE(ui::gf_setText(ui::gf_controlById(main, 30), L"D:\\P3D v5"));
    EXPECT_EQ(ui::gf_controlText(ui::gf_controlById(main, 30)), L"D:\\P3D v5");

    ui::gf_invalidate(main, ui::Rect{0, 112, 880, 392}, false);
    EXPECT_TRUE(ui::gf_postMessage(main, ui::appMessageBase + 1, 3, 4));
    EXPECT_EQ(window.invalidations(), (std::vector<ui::Invalidation>{{ui::Rect{0, 112, 880, 392}, false}}));
    EXPECT_EQ(window.posted(), (std::vector<ui::PostedMessage>{{ui::appMessageBase + 1, 3, 4}}));
}

TEST(RecordingWindow, ControlCallsRunOnTheWindowThreadWhileTheCallerWaits) {
    ui::RecordingWindow window;
    window.install();
    const ui::WindowHandle box = window.addControl(10, ui::ControlKind::checkBox);
    // It turns false only after the call has returned, so an observer that reads true ran while
    // the caller was still inside.
    std::atomic<bool> callerWaiting{true};
    // This is a plain variable written on the window thread; reading it below is in order because
    // the call returns after the observer is done.
    std::thread::id ranOn;
    window.setCallObserver([&](const ui::ControlCall&) {
        ranOn = std::this_thread::get_id();
        EXPECT_TRUE(callerWaiting.load());
    });
    ui::gf_setCheck(box, true);
    callerWaiting = false;
    EXPECT_EQ(ranOn, window.windowThreadId());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(window.state(10)->checked);
}

// The window thread may itself wait for a lock that a worker holds: the fake's observer
// checks the lock at the moment the control is updated, so a caller that still holds it shows.
TEST(RecordingWindow, ShowsWhetherTheCallerHeldALockDuringTheUpdate) {
    ui::RecordingWindow window;
    window.install();
    const ui::WindowHandle box = window.addControl(10, ui::ControlKind::checkBox);
    std::mutex settings;
    std::vector<bool> lockFree;
    window.setCallObserver([&](const ui::ControlCall&) {
        // A blocking lock here would hang: the caller holds the mutex and waits for this thread.
        // The attempt has to come from another thread than the holder's, as trying a std::mutex
        // one already owns is undefined.
        const bool free = settings.try_lock();
        if (free) settings.unlock();
        lockFree.push_back(free);
    });

    {
        std::lock_guard lock(settings);
        ui::gf_setCheck(box, true);  // the wrong way: updated under the lock
    }
    bool value = false;
    {
        std::lock_guard lock(settings);
        value = false;  // collected under the lock ...
    }
    ui::gf_setCheck(box, value);  // ... applied after it is released
    // One entry per update, in order: the first found the lock taken, the second found it free.
    EXPECT_EQ(lockFree, (std::vector<bool>{false, true}));
}

TEST(RecordingWindow, CallsFromTheWindowThreadRunDirectly) {
    ui::RecordingWindow window;
    window.install();
    const ui::WindowHandle edit = window.addControl(30, ui::ControlKind::editField);
    const ui::WindowHandle box = window.addControl(10, ui::ControlKind::checkBox);
    // A handler on the window thread updating another control must not wait for itself.
    window.setCallObserver([&](const ui::ControlCall& call) {
        // The nested call concerns control 30, so the test for 10 also keeps the observer from
        // setting off itself again and again.
        if (call.id == 10) ui::gf_setText(edit, L"from the handler");
    });
    ui::gf_setCheck(box, true);
    EXPECT_EQ(window.state(30)->text, L"from the handler");
}

TEST(RecordingWindow, TheMessageLoopHandsPostedMessagesOnInOrderThenQuits) {
    ui::RecordingWindow window;
    window.install();
    // The window procedure is a lambda without captures, so it can reach this vector only because
    // it is static; being static it outlives a run and is cleared first.
    static std::vector<ui::MessageId> seen;
    seen.clear();
    ui::WindowLayout layout;
    layout.width = 880;
    layout.height = 516;
    layout.proc = [](ui::WindowHandle, ui::MessageId message, std::uintptr_t, std::intptr_t) -> std::intptr_t {
        seen.push_back(message);
        // The 7 given here is what the message loop returns. Quitting does not drop what is
        // already queued, so the third message still arrives.
        if (message == ui::appMessageBase + 2) ui::gf_quitMessageLoop(7);
        return 0;
    };
    ASSERT_NE(ui::gf_createMainWindow(layout), nullptr);
    ui::gf_postMessage(ui::gf_mainWindow(), ui::appMessageBase + 1);
    ui::gf_postMessage(ui::gf_mainWindow(), ui::appMessageBase + 2);
    ui::gf_postMessage(ui::gf_mainWindow(), ui::appMessageBase + 3);  // posted before the quit: still handled
    EXPECT_EQ(ui::gf_runMessageLoop(), 7);
    // The leading 0x0001 is not posted by the test; the procedure gets it ahead of the posted
    // messages.
    EXPECT_EQ(seen, (std::vector<ui::MessageId>{0x0001, ui::appMessageBase + 1, ui::appMessageBase + 2,
                                                ui::appMessageBase + 3}));
}

}  // namespace
