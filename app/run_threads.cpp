// Starting the run's threads, waiting for the simulator, and the bounded end at exit.
#include "app/run_threads.h"

#include "app/auto_range.h"
#include "app/detached_threads.h"
#include "app/run_control.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/traffic_clock.h"
#include "foundation/traffic_time.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"
#include "simlink/connection_thread.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "traffic/traffic_tick.h"

#include <algorithm>
#include <mutex>

using namespace std::chrono_literals;

namespace {

bool lf_runEnding() { return stopRequest.stop.load() || programClosing.load(); }

// The cast drops the fraction, so a traffic time below one second still counts as none.
bool lf_noTrafficYet() { return static_cast<std::int64_t>(trafficTime.load()) == 0; }

// Until the position is known; false when the run ends first.
bool lf_waitForUserPosition(const WaitClock& clock, std::chrono::milliseconds step, bool withGroundState) {
    // The position is tested before the ending flags, so a position already known gives true
    // without a request or a wait. Otherwise the request is repeated on each round, every `step`,
    // until an answer has arrived.
    while (!(gf_userPositionKnown(userState) && (!withGroundState || userOnGroundKnown.load()))) {
        gf_requestUserPosition(userState);
        if (lf_runEnding()) return false;
        gf_sleepFor(clock, step);
    }
    return true;
}

}  // namespace

bool gf_waitForSimulator(const WaitClock& clock) {
    // A running simulation is not enough: a failed link keeps the wait going until simLinkFailed
    // is cleared or the run ends.
    while (!simRunning.load() || simLinkFailed.load()) {
        if (lf_runEnding()) return false;
        gf_sleepFor(clock, 100ms);
    }
    // The loop above can also be left, or never entered, while the run is ending, so the flags are
    // looked at once more before anything is asked of the simulator.
    if (lf_runEnding()) return false;
    gf_requestUserOnGround();
    if (!lf_waitForUserPosition(clock, 500ms, true)) return false;
    gf_requestUserTitleAndModel();
    // The ground state is known by now and is not asked for again; this returns at once when the
    // position is still known.
    return lf_waitForUserPosition(clock, 200ms, false);
}

bool gf_startRunThreads(const WaitClock& clock) {
    mainWindow.realTrafficConnected.store(false);
    mainWindow.simConnected.store(false);
    gf_repaintStatusBand();

    gf_reserveTrafficCapacity();

    gf_initSimLink(settings::P3D_VERSION.value.load());
    gf_repaintStatusBand();
    gf_startSimClient();
    if (!gf_waitForSimulator(clock)) return false;
    // Comes after the wait for the simulator, because the user's position is known only from there
    // on.
    if (settings::AUTO_RANGE.value.load()) gf_chooseAutoRange();

    const bool aerowinx = settings::AEROWINX.value.load();
    if (realTrafficOnThisPc.load() && !aerowinx) {
        startServer(settings::PORT_NUMBER.value.load());
    } else {
        // No server: the readers take RealTraffic's datagrams from anywhere.
        mainWindow.realTrafficConnected.store(true);
        gf_repaintStatusBand();
    }
    if (lf_runEnding()) return false;

    mainWindow.realTrafficNotStarted.store(false);
    gf_repaintStatusBand();
    if (!aerowinx) {
        connectRealTraffic();
        if (useTrafficClock.load()) sendSimTime(simUnixTime.load());
    } else {
        useTrafficClock.store(false);
    }
    if (lf_runEnding()) return false;

    {
        // Records are taken only once the main loop runs.
        std::lock_guard lock(trafficRecordMutex);
        // Done before either reader is started, so that no record slips in ahead of the main loop.
        trafficIntakeEnabled = false;
    }
    const std::uint16_t weatherPort = gf_weatherPort();
    // The ports and `here` are captured by value: the threads are detached and may outlive this
    // function's locals.
    gf_startDetachedThread([weatherPort] { gf_qnhReaderThread(weatherPort); });
    gf_sleepFor(clock, 2s);
    const std::uint16_t trafficPort = gf_trafficPort();
    const bool here = realTrafficOnThisPc.load();
    gf_startDetachedThread([trafficPort, here] { gf_trafficReaderThread(trafficPort, here); });

    sendUserState(userState);
    trafficReader.setReferencePosition({userState.latitude, userState.longitude});
    // A run that is stopping does not wait out the quarter minute.
    for (int step = 0; step < firstTrafficSteps && lf_noTrafficYet() && !lf_runEnding(); ++step)
        gf_sleepFor(clock, 100ms);
    // Missing traffic is only logged and is no failure; the start still succeeds.
    if (lf_noTrafficYet() && !lf_runEnding()) gf_logLine("No traffic in this region?");
    gf_storeCurrentWeekSlot();
    return true;
}

// All three stop requests go out before the first wait, so the threads wind down side by side.
// Both waits share one deadline: with a bound of 5000 ms, a connection thread that takes 3200 ms
// leaves 1800 ms for the detached threads. When the first wait uses up the whole bound, the
// remainder is raised to 0, so the second only looks whether they have ended.
bool gf_endRunThreadsAtExit(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    gf_requestClose();
    gf_stopReaders();
    gf_requestSimClientStop();
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    };
    const bool simClientEnded = gf_waitForSimClientEnd(std::max(left(), 0ms));
    const bool othersEnded = gf_waitForDetachedThreads(std::max(left(), 0ms));
    if (!simClientEnded || !othersEnded) gf_logError("Threads of the last run still running at exit");
    return simClientEnded && othersEnded;
}
