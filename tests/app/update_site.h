// A loopback download site for the version check: each path answers as a test sets it (a body,
// an error status, a cut body, a redirect or a stall); any other path answers 404.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app_testing {

enum class Answer {
    body,      // the status and the body
    cut,       // states twice the body's size, sends the body and drops the connection
    redirect,  // 302 to the path in `body`
    stall,     // sends a few bytes, then nothing until the site closes
};

struct Route {
    Answer answer = Answer::body;
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
};

inline const Route stallingRoute{Answer::stall, 200, "", "application/octet-stream"};

class UpdateSite {
public:
    UpdateSite() {
        server_.Get(".*",
                    [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UpdateSite() {
        closing_ = true;
        server_.stop();
        thread_.join();
    }
    UpdateSite(const UpdateSite&) = delete;
    UpdateSite& operator=(const UpdateSite&) = delete;

    // The site's base, ending in a slash, as the download-site variable takes it.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/downloads/"; }

    // `path` below the base, e.g. "versions.json" or "12/dbase.enc".
    void set(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        routes_["/downloads/" + path] = std::move(route);
    }
    void serveBody(const std::string& path, std::string body) { set(path, Route{Answer::body, 200, std::move(body)}); }

    // Every path asked for, in order, below the base.
    std::vector<std::string> requested() {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        Route route;
        {
            std::lock_guard lock(mutex_);
            requested_.push_back(request.path.substr(std::string("/downloads/").size()));
            const auto found = routes_.find(request.path);
            if (found == routes_.end()) {
                response.status = 404;
                response.set_content("<html><body>Not Found</body></html>", "text/html");
                return;
            }
            route = found->second;
        }
        switch (route.answer) {
            case Answer::body:
                response.status = route.status;
                response.set_content(route.body, route.contentType);
                break;
            case Answer::cut:
                response.set_content_provider(route.body.size() * 2 + 1, route.contentType,
                                              [body = route.body](size_t offset, size_t, httplib::DataSink& sink) {
                                                  if (offset > 0) return false;  // the connection drops
                                                  sink.write(body.data(), body.size());
                                                  return true;
                                              });
                break;
            case Answer::redirect:
                response.set_redirect("/downloads/" + route.body, 302);
                break;
            case Answer::stall:
                response.set_chunked_content_provider(route.contentType, [this](size_t, httplib::DataSink& sink) {
                    sink.write("PK", 2);
                    while (!closing_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return false;
                });
                break;
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> closing_{false};
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requested_;
};

}  // namespace app_testing
