// The SimClient thread: open with retries, declarations, the 1 ms dispatch loop, exceptions and
// the closing steps; and its start, stop and join.
#include "simlink/connection_thread.h"

#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/time_texts.h"
#include "foundation/user_error.h"
#include "platform/timer/timer_resolution.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/sim_definitions.h"
#include "simlink/sim_dispatch.h"
#include "simlink/sim_installation.h"
#include "simlink/user_aircraft.h"

#include <fmt/format.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the simulator link for one run on its own thread: it opens the connection with retries,
// publishes the handle in simHandle, declares the ids, then polls CallDispatch until the thread's
// stop token is set. After a return or a caught exception, the body stores the user stand, clears
// the connected display and closes the handle under simCommandMutex. The thread's last act is to
// clear simClient.running and notify, which gf_waitForSimClientEnd waits for before it joins.
constexpr auto openRetryPeriod = 100ms;
constexpr auto dispatchPeriod = 1ms;

// A jthread has no timed join, so running and ended provide one. The thread is declared last and
// thus destroyed first: its destructor joins while the mutex and the condition variable still
// exist.
struct SimClientThread {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;  // under mutex
    std::jthread thread;
};
SimClientThread simClient;

bool lf_runStopping() { return stopRequest.stop.load() || programClosing.load(); }

// Under simCommandMutex, so no request is made on a handle being closed.
void lf_closeSimConnect() {
    std::lock_guard lock(simCommandMutex);
    if (!simHandle) return;
    if (simconnect::gf_succeeded(simconnect::Close(simHandle)))
        gf_logLine("SimConnect closed ok");
    else
        gf_logError("Closing SimConnect failed?!");
    simHandle.reset();
}

// Acts once per thread body. When a stop is already under way, only simRunning is cleared; no line
// is logged and no second stop is requested.
void lf_simGone(bool& gone) {
    if (gone) return;
    gone = true;
    simRunning.store(false);
    if (stopRequest.stop.load()) return;
    gf_logLine(
        fmt::format("{} Flight Simulator no longer connected, {} will stop ...", gf_timeOfDayText(), "Tarnwick_P3D"));
    gf_requestStop(exit_reason::simWasClosed, 0);
}

void lf_simDisconnected() {
    gf_storeUserStand();
    mainWindow.simConnected.store(false);
    gf_repaintStatusBand();
}

// Opens the link; null when the run stopped first.
simconnect::Handle lf_openWithRetries(const std::stop_token& stop, const WaitClock& clock) {
    // Keeps the notice and the log flush to the first attempt; with 100 ms between attempts they
    // could otherwise repeat up to ten times a second.
    bool firstPass = true;
    while (!lf_runStopping() && !stop.stop_requested()) {
        if (firstPass) {
            firstPass = false;
            gf_logLine(" ");
            gf_showNotice(fmt::format("Waiting for Prepar3Dv{} ...", gf_p3dMajorVersion()), true);
            gf_flushLog();
        }
        lf_closeSimConnect();
        simconnect::Handle handle;
        // An attempt that hangs (a listener that never answers) must not outlast the stop.
        const simconnect::OpenCancelled cancelled = [&stop] { return lf_runStopping() || stop.stop_requested(); };
        if (simconnect::gf_succeeded(simconnect::Open(handle, "Tarnwick_P3D", 0, cancelled)) && handle) return handle;
        gf_sleepFor(clock, openRetryPeriod);
    }
    return nullptr;
}

void lf_connectAndDispatch(const std::stop_token& stop, const WaitClock& clock) {
    simconnect::Handle handle = lf_openWithRetries(stop, clock);
    if (!handle) return;
    {
        // From here gf_simRequest on other threads finds a connection; until now it returned
        // false.
        std::lock_guard lock(simCommandMutex);
        simHandle = handle;
    }
    gf_defineSimData(handle);
    // The destructor also runs when a message handler throws out of CallDispatch, so a successful
    // timeBeginPeriod is matched by its timeEndPeriod.
    struct PeriodGuard {
        bool active = timer::gf_timeBeginPeriod(1);
        ~PeriodGuard() {
            if (active) timer::gf_timeEndPeriod(1);
        }
    } period;
    bool lost = false;
    // Only the stop token ends this loop. A stop of the run alone leaves it dispatching until
    // gf_requestSimClientStop is called.
    while (!stop.stop_requested()) {
        // A lost link is reported once; later failures just sleep and poll until the token is set.
        if (!simconnect::gf_succeeded(simconnect::CallDispatch(handle, gf_dispatchSimMessage, nullptr)) && !lost) {
            lost = true;
            const std::string why = simconnect::gf_linkFailure(handle);
            if (!why.empty()) gf_logError("SimConnect link given up: " + why);
            // The run ends as at a failed request and restarts to wait for the simulator: after
            // the simulator quit or paused, no request would come that found the link gone.
            if (!lf_runStopping()) gf_simRequestError();
        }
        gf_sleepFor(clock, dispatchPeriod);
    }
}

}  // namespace

void gf_simClientThread(std::stop_token stop, const WaitClock& clock) {
    {
        std::lock_guard lock(simCommandMutex);
        simHandle.reset();
    }
    bool gone = false;
    try {
        lf_connectAndDispatch(stop, clock);
    } catch (const vel::UserErrorException& error) {
        gf_showError(error.what());
    } catch (const std::exception& error) {
        gf_showError(error.what());
        lf_simGone(gone);
    } catch (...) {
        gf_showError("Exception in SimClient");
        lf_simGone(gone);
    }
    lf_simDisconnected();
    lf_closeSimConnect();
}

void gf_startSimClient() {
    // The join must come before running is set: an old thread still finishing would clear the new
    // run's flag.
    if (simClient.thread.joinable()) simClient.thread.join();
    {
        std::lock_guard lock(simClient.mutex);
        simClient.running = true;
    }
    simClient.thread = std::jthread([](std::stop_token stop) {
        gf_simClientThread(stop, gf_steadyWaitClock());
        std::lock_guard lock(simClient.mutex);
        simClient.running = false;
        simClient.ended.notify_all();
    });
}

void gf_requestSimClientStop() {
    if (simClient.thread.joinable()) simClient.thread.request_stop();
}

bool gf_waitForSimClientEnd(std::chrono::milliseconds bound) {
    std::unique_lock lock(simClient.mutex);
    // Returns at once when no thread was started. On a timeout the thread stays unjoined, and the
    // caller can wait again.
    if (!simClient.ended.wait_for(lock, bound, [] { return !simClient.running; })) return false;
    lock.unlock();
    if (simClient.thread.joinable()) simClient.thread.join();
    return true;
}

// addedObjectIds is cleared without a lock, so the connection thread must have ended first.
void gf_resetSimLink() {
    gf_resetLinkState();
    gf_resetCommandQueues();
    gf_resetUserAircraft();
    addedObjectIds.clear();
}
