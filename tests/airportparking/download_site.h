// The download site on 127.0.0.1 with an ephemeral port: it serves a folder as "/downloads/"
// and records the paths asked for.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace parking_testing {

class DownloadSite {
public:
    // beforeServing runs on the site's thread for each request, before the file is sent.
    explicit DownloadSite(const std::filesystem::path& folder, std::function<void()> beforeServing = {}) {
        server_.set_mount_point("/downloads", folder.string());
        if (beforeServing) {
            server_.set_pre_routing_handler([beforeServing](const httplib::Request&, httplib::Response&) {
                beforeServing();
                return httplib::Server::HandlerResponse::Unhandled;
            });
        }
        server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard lock(mutex_);
            paths_.push_back(request.path);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DownloadSite() {
        server_.stop();
        thread_.join();
    }
    DownloadSite(const DownloadSite&) = delete;
    DownloadSite& operator=(const DownloadSite&) = delete;

    // What TARNWICK_DOWNLOAD_SITE names.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/downloads/"; }
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace parking_testing
