// The scan tasks that the liveries scan and the add-on airport scan run: how many run at once,
// their limit, starting one on a thread of its own and waiting for them to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

// Tasks started and not yet ended, both scans together. Changed only by gf_startScanThread and
// gf_releaseScanTask under the tasks' mutex; anyone may read it.
inline std::atomic<std::int32_t> RunningScanTasks{0};
// How many tasks may run at once; set by the start-up worker before any scan runs.
inline std::atomic<std::int32_t> MaxScanTasks{2};

// The limit of a run: the hardware threads the system reports, or 2 when it reports none.
void gf_setMaxScanTasks(std::int32_t hardwareThreads);

// Waits (without spinning) until fewer than MaxScanTasks tasks run, counts the task and runs
// `run` on a detached thread of its own; the count drops again once `run` has ended and been
// destroyed, whichever way it ended. A thread that cannot be started gives its slot back and
// raises its std::system_error.
void gf_startScanThread(std::function<void()> run);

// One task has ended: the count drops and the waiters wake. The thread of gf_startScanThread
// calls it once per task; task bodies never do.
void gf_releaseScanTask();

// Waits until no scan task runs any more.
void gf_waitUntilNoScanTasks();

// The body on a thread of gf_startScanThread; its result, or the exception that ended it,
// arrives through the future.
template <typename Body>
auto gf_startScanTask(Body body) -> std::future<std::invoke_result_t<Body&>> {
    using Result = std::invoke_result_t<Body&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(body));
    std::future<Result> future = task->get_future();
    gf_startScanThread([task] { (*task)(); });
    return future;
}

// How a task's thread is started: a detached std::thread unless replaced (tests make starts
// fail through it). An empty starter puts the detached thread back.
using ScanThreadStarter = std::function<void(std::function<void()>)>;
void gf_setScanThreadStarter(ScanThreadStarter starter);

// Limit 2, no task counted, the detached-thread starter (tests; no task may run).
void gf_resetScanTasks();
