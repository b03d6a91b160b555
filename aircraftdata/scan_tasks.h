// The scan tasks that the liveries scan and the add-on airport scan run: how many run at once,
// their limit, starting one on a thread of its own and waiting for them to end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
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

namespace scan_task_detail {
// What a task's thread hands back: the body's value, or the text of the exception that ended it.
template <typename Result>
struct Outcome {
    Result value{};
    bool failed = false;
    std::string failure;
};
template <>
struct Outcome<void> {
    bool failed = false;
    std::string failure;
};
}  // namespace scan_task_detail

// A started task's result. An exception that ended the body stays on the task's thread and
// arrives here as its text, raised again as std::runtime_error by get(): an exception object
// shared by two threads outlives the scan's reading of it only by luck.
template <typename Result>
class ScanTaskFuture {
public:
    explicit ScanTaskFuture(std::future<scan_task_detail::Outcome<Result>> future) : future_(std::move(future)) {}

    template <typename Rep, typename Period>
    std::future_status wait_for(const std::chrono::duration<Rep, Period>& wait) const {
        return future_.wait_for(wait);
    }

    Result get() {
        scan_task_detail::Outcome<Result> outcome = future_.get();
        if (outcome.failed) throw std::runtime_error(outcome.failure);
        if constexpr (!std::is_void_v<Result>) return std::move(outcome.value);
    }

private:
    std::future<scan_task_detail::Outcome<Result>> future_;
};

// The body on a thread of gf_startScanThread; its result, or what ended it, arrives through
// the future.
template <typename Body>
auto gf_startScanTask(Body body) -> ScanTaskFuture<std::invoke_result_t<Body&>> {
    using Result = std::invoke_result_t<Body&>;
    using Outcome = scan_task_detail::Outcome<Result>;
    auto task = std::make_shared<std::packaged_task<Outcome()>>([body = std::move(body)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<Result>)
                body();
            else
                outcome.value = body();
        } catch (const std::exception& exception) {
            outcome.failed = true;
            outcome.failure = exception.what();
        }
        return outcome;
    });
    ScanTaskFuture<Result> future(task->get_future());
    gf_startScanThread([task] { (*task)(); });
    return future;
}

// How a task's thread is started: a detached std::thread unless replaced (tests make starts
// fail through it). An empty starter puts the detached thread back.
using ScanThreadStarter = std::function<void(std::function<void()>)>;
void gf_setScanThreadStarter(ScanThreadStarter starter);

// Limit 2, no task counted, the detached-thread starter (tests; no task may run).
void gf_resetScanTasks();
