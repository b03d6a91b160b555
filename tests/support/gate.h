// A gate that test threads wait at until the test opens it, e.g. to hold a task while the test
// looks at what waits for it.
#pragma once

#include <condition_variable>
#include <mutex>

namespace testing_support {

class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace testing_support
