// The stand-in's report lines, written whole from the replay and the recorder threads.
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

namespace rtfeed {

class Reporter {
public:
    explicit Reporter(std::ostream& out) : out_(out) {}
    void line(std::string_view text) {
        std::lock_guard lock(mutex_);
        out_ << "tarnwick-rtfeed: " << text << '\n' << std::flush;
    }

private:
    std::ostream& out_;
    std::mutex mutex_;
};

}  // namespace rtfeed
