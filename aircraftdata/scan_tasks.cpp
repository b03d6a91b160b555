// Counting scan tasks against their limit, with a condition variable for the waiters.
#include "aircraftdata/scan_tasks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct ScanTaskState {
    std::mutex mutex;
    std::condition_variable changed;
    ScanThreadStarter starter;  // guarded by mutex; empty = detached std::thread
};

// Never destroyed: a detached task may still be giving its slot back while the process exits.
ScanTaskState& lf_state() {
    static ScanTaskState& state = *new ScanTaskState;
    return state;
}

void lf_startDetached(std::function<void()> run) { std::thread(std::move(run)).detach(); }

// Gives the slot back when the task's thread leaves its function, after the task was destroyed.
struct SlotRelease {
    SlotRelease() = default;
    SlotRelease(const SlotRelease&) = delete;
    SlotRelease& operator=(const SlotRelease&) = delete;
    ~SlotRelease() { gf_releaseScanTask(); }
};

}  // namespace

void gf_setMaxScanTasks(std::int32_t hardwareThreads) {
    ScanTaskState& state = lf_state();
    {
        std::lock_guard lock(state.mutex);
        MaxScanTasks.store(hardwareThreads > 0 ? hardwareThreads : 2);
    }
    state.changed.notify_all();
}

void gf_startScanThread(std::function<void()> run) {
    ScanTaskState& state = lf_state();
    ScanThreadStarter starter;
    {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [] { return RunningScanTasks.load() < MaxScanTasks.load(); });
        RunningScanTasks.fetch_add(1);
        starter = state.starter;
    }
    auto thread = [run = std::move(run)]() mutable {
        const SlotRelease release;
        // The temporary ends with this statement, so the task is gone before its slot is free.
        std::function<void()>(std::move(run))();
    };
    try {
        if (starter)
            starter(std::move(thread));
        else
            lf_startDetached(std::move(thread));
    } catch (...) {
        gf_releaseScanTask();
        throw;
    }
}

void gf_releaseScanTask() {
    ScanTaskState& state = lf_state();
    // Notified under the lock: once a waiter sees the count drop, this thread is done with it.
    std::lock_guard lock(state.mutex);
    RunningScanTasks.fetch_sub(1);
    state.changed.notify_all();
}

void gf_waitUntilNoScanTasks() {
    ScanTaskState& state = lf_state();
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [] { return RunningScanTasks.load() <= 0; });
}

void gf_setScanThreadStarter(ScanThreadStarter starter) {
    ScanTaskState& state = lf_state();
    std::lock_guard lock(state.mutex);
    state.starter = std::move(starter);
}

void gf_resetScanTasks() {
    ScanTaskState& state = lf_state();
    {
        std::lock_guard lock(state.mutex);
        RunningScanTasks.store(0);
        MaxScanTasks.store(2);
        state.starter = nullptr;
    }
    state.changed.notify_all();
}
