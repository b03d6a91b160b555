// The floor of a scan benchmark: the scan's own walk and its tasks and threads (gf_startScanTask,
// the oldest result taken once more are held than may run), each task only reading its file.
#pragma once

#include "aircraftdata/scan_tasks.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

namespace read_floor {

// Reads every regular file that `taken` accepts whole in a task of its own; the bytes read.
template <typename Taken>
std::size_t readTakenFiles(const std::filesystem::path& tree, std::filesystem::directory_options options, Taken taken) {
    namespace fs = std::filesystem;
    std::deque<ScanTaskFuture<std::size_t>> futures;
    std::size_t bytes = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(tree, options, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code typeError;
        if (!walk->is_regular_file(typeError) || !taken(walk->path())) continue;
        futures.push_back(gf_startScanTask([file = walk->path()] {
            std::ifstream in(file, std::ios::binary);
            const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            return all.size();
        }));
        if (futures.size() > static_cast<std::size_t>(MaxScanTasks.load())) {
            bytes += futures.front().get();
            futures.pop_front();
        }
    }
    for (auto& future : futures) bytes += future.get();
    gf_waitUntilNoScanTasks();
    return bytes;
}

}  // namespace read_floor
