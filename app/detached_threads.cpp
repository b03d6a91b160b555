// Counting the detached threads.
#include "app/detached_threads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

struct DetachedThreads {
    std::mutex mutex;
    std::condition_variable ended;
    std::int32_t running = 0;  // under mutex
};
// Never destroyed: a thread still running at the process's end must find it in place.
DetachedThreads& lf_threads() {
    static auto* threads = new DetachedThreads;
    return *threads;
}

void lf_ended() {
    DetachedThreads& threads = lf_threads();
    std::lock_guard lock(threads.mutex);
    --threads.running;
    threads.ended.notify_all();
}

}  // namespace

void gf_startDetachedThread(std::function<void()> body) {
    DetachedThreads& threads = lf_threads();
    {
        std::lock_guard lock(threads.mutex);
        ++threads.running;
    }
    try {
        std::thread([body = std::move(body)]() mutable {
            // Declared first, so it counts the thread as ended only once the body is gone too.
            struct Count {
                ~Count() { lf_ended(); }
            } count;
            const std::function<void()> run = std::move(body);
            run();
        }).detach();
    } catch (...) {
        lf_ended();
        throw;
    }
}

std::int32_t gf_runningDetachedThreads() {
    DetachedThreads& threads = lf_threads();
    std::lock_guard lock(threads.mutex);
    return threads.running;
}

bool gf_waitForDetachedThreads(std::chrono::milliseconds bound) {
    DetachedThreads& threads = lf_threads();
    std::unique_lock lock(threads.mutex);
    return threads.ended.wait_for(lock, bound, [&] { return threads.running == 0; });
}
