// Downloads against a loopback site: modes, failed transfers keeping the old file, limits,
// aborts, the composed URLs and the accepted site bases.
#include "foundation/download.h"

#include "foundation/shell_state/stop_request.h"
#include "foundation/version_data.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testing_support::readFile;
using testing_support::ScopedEnv;

// The length is given because the body starts with a zero byte, at which a plain C string would
// end: six control and high bytes plus the eight of " payload" make 14. The lone line feed and the
// CR LF pair would show any line end conversion. The size cap rows rely on the 14.
const std::string binaryBody("\x00\x01\n\r\n\xff payload", 14);

// The site on 127.0.0.1 with an ephemeral port, served from a thread of the test.
class LoopbackSite {
public:
    // The handlers are registered before the server starts to listen, and the constructor returns
    // only once it is running, so a test can send requests at once.
    LoopbackSite() {
        // The folder number is fixed here and must equal g_programVersion.major, or the download
        // through gf_downloadFile finds no handler.
        server_.Get("/12/dbase.enc", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content(binaryBody, "application/octet-stream");
        });
        // Answers that are no 200, each pointing at the good file when it redirects.
        server_.Get("/moved", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_redirect("/12/dbase.enc", 301);
            response.set_content("<html><body>Moved</body></html>", "text/html");
        });
        server_.Get("/found", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_redirect("/12/dbase.enc", 302);
        });
        server_.Get("/nocontent", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = 204;
        });
        server_.Get("/text", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content("{\n\"a\": 1\n}\n", "application/json");
        });
        server_.Get("/short", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // A size of 1000 is announced but only 500 bytes are sent, so the client can tell that
            // the body is incomplete.
            response.set_content_provider(1000, "application/octet-stream",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write(std::string(500, 'x').data(), 500);
                                              return false;  // the connection drops mid-body
                                          });
        });
        // No stated size: three chunks of 100 bytes.
        server_.Get("/chunked", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_chunked_content_provider("application/octet-stream",
                                                  [](size_t offset, httplib::DataSink& sink) {
                                                      // The offset is the number of bytes sent so far: the
                                                      // calls at 0, 100 and 200 each write a chunk, and
                                                      // the one at 300 ends the body.
                                                      if (offset >= 300) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      sink.write(std::string(100, 'c').data(), 100);
                                                      return true;
                                                  });
        });
        server_.Get("/stall", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                // A few bytes go out first, so the transfer is already under way when it stalls.
                sink.write("begin", 5);
                // Tells a waiting test that the transfer is running and can now be aborted.
                stalled_ = true;
                // Waits for about 30 seconds at most (3000 times 10 ms), or until the destructor
                // releases it, so a stalled handler cannot hang the test run for good.
                for (int i = 0; i < 3000 && !released_; ++i) std::this_thread::sleep_for(10ms);
                sink.done();
                return true;
            });
        });
        // Binding happens here and not in the thread, so port_ is set before anyone can call
        // base().
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackSite() {
        // Must come before the stop and the join: a handler still in the stall loop would
        // otherwise hold up the shutdown until its wait runs out.
        released_ = true;
        server_.stop();
        thread_.join();
    }

    // Ends in a slash, so the tests append paths without a leading one.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests() const { return requests_; }
    bool stalled() const { return stalled_; }
    // The server's threads write the string, so it is copied under the lock.
    std::string lastPath() {
        std::lock_guard lock(mutex_);
        return lastPath_;
    }
    std::string lastUserAgent() {
        std::lock_guard lock(mutex_);
        return lastUserAgent_;
    }

private:
    // Called first by each handler, on a thread of the server. A path without a handler, such as
    // "missing", is answered with 404 and not counted.
    void record(const httplib::Request& request) {
        std::lock_guard lock(mutex_);
        ++requests_;
        lastPath_ = request.path;
        lastUserAgent_ = request.get_header_value("User-Agent");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> released_{false};
    // Guards the two strings below; the counter and the flags are atomic and are read without it.
    std::mutex mutex_;
    std::string lastPath_;
    std::string lastUserAgent_;
};

// A transfer slower than 1000 bytes per second for one second is given up, which keeps the stall
// test short. The size cap is left at its default.
const DownloadLimits quickLimits{2000ms, 1000, 1s};

// Each test starts with an old file at the target, a log in its own folder and a running site, so
// a failed download can be checked for what it left behind.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        gf_openLogIn(scratch.path());
        target = scratch.path() / "dbase.enc";
        std::ofstream(target, std::ios::binary) << "old data";
        // The name of the temporary file beside the target, "dbase.enc.part"; it must be gone
        // after a success as well as after a failure.
        part = target;
        part += ".part";
    }
    void TearDown() override {
        gf_closeLog();
        // Both flags are global to the process; one left set would abort the downloads of the
        // tests that follow.
        stopRequest.stop = false;
        programClosing = false;
    }
    // Closes the log in order to read it, so call it once, after the last download of a test.
    std::string logBody() { return testing_support::closeAndReadLogBody(scratch.path()); }
    // A failure must leave the old bytes as they were and no partial file beside them.
    void expectOldFileKept() {
        EXPECT_EQ(readFile(target), "old data");
        EXPECT_FALSE(fs::exists(part));
    }

    testing_support::TempFolder scratch;
    LoopbackSite site;
    fs::path target;
    fs::path part;
};

TEST_F(DownloadTest, SiteFileArrivesInBinaryModeFromTheMajorVersionFolder) {
    ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    ASSERT_TRUE(gf_downloadFile("dbase.enc", target));
    EXPECT_EQ(readFile(target), binaryBody);
    EXPECT_FALSE(fs::exists(part));
    // The folder comes from the program's version here, while the log line below and the site's
    // handler spell out 12; all three must change together.
    EXPECT_EQ(site.lastPath(), "/" + std::to_string(g_programVersion.major) + "/dbase.enc");
    EXPECT_EQ(site.lastUserAgent(), "TRWK");
    EXPECT_EQ(logBody(), "Downloaded '" + site.base() + "12/dbase.enc' to '" + target.string() + "'\n");
}

TEST_F(DownloadTest, TextModeWritesLineFeedsAsCarriageReturnLineFeed) {
    // The last argument selects the mode, false for text. The 11 bytes of the answer hold three
    // line feeds, so 14 bytes are written.
    ASSERT_TRUE(Downloader(quickLimits).download(site.base() + "text", target, false));
    EXPECT_EQ(readFile(target), "{\r\n\"a\": 1\r\n}\r\n");
}

TEST_F(DownloadTest, OneDownloaderServesSeveralDownloads) {
    Downloader downloader(quickLimits);
    ASSERT_TRUE(downloader.download(site.base() + "text", scratch.path() / "a.json", true));
    // The failure sits between two successes to show that it leaves nothing behind that would
    // spoil the next transfer.
    EXPECT_FALSE(downloader.download(site.base() + "missing", scratch.path() / "b.json", true));
    ASSERT_TRUE(downloader.download(site.base() + "12/dbase.enc", target, true));
    EXPECT_EQ(readFile(scratch.path() / "a.json"), "{\n\"a\": 1\n}\n");
    EXPECT_FALSE(fs::exists(scratch.path() / "b.json"));
    EXPECT_EQ(readFile(target), binaryBody);
}

TEST_F(DownloadTest, HttpErrorKeepsTheOldFile) {
    const std::string url = site.base() + "missing";
    EXPECT_FALSE(Downloader(quickLimits).download(url, target, true));
    expectOldFileKept();
    // The expected text is taken from libcurl itself, so the test does not depend on the wording
    // of its version.
    EXPECT_EQ(logBody(),
              fmt::format("Download error: '{}' for {}\n", curl_easy_strerror(CURLE_HTTP_RETURNED_ERROR), url));
}

// The path is appended to the site's base, so it has no leading slash. The status is the number
// expected in the log.
struct StatusCase {
    const char* name;
    const char* path;
    int status;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

// DownloadTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DownloadStatusTest : public DownloadTest, public ::testing::WithParamInterface<StatusCase> {};

// A redirect is not followed: the site answers only from where it was asked.
TEST_P(DownloadStatusTest, AnswerOtherThan200KeepsTheOldFile) {
    const StatusCase& c = GetParam();
    const std::string url = site.base() + c.path;
    EXPECT_FALSE(Downloader(quickLimits).download(url, target, true));
    expectOldFileKept();
    // Following the redirect would cause a second request, for the good file, and the download
    // would succeed.
    EXPECT_EQ(site.requests(), 1);
    EXPECT_EQ(logBody(), fmt::format("Download error: 'HTTP status {}' for {}\n", c.status, url));
}

// libcurl does not count these statuses as errors, so the log names the status itself, unlike the
// 404 above. The first row has a body, which must not end up in the target.
INSTANTIATE_TEST_SUITE_P(Answers, DownloadStatusTest,
                         ::testing::Values(StatusCase{"MovedPermanentlyWithABody", "moved", 301},
                                           StatusCase{"FoundWithoutABody", "found", 302},
                                           StatusCase{"NoContent", "nocontent", 204}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, BodyCutShortKeepsTheOldFile) {
    const std::string url = site.base() + "short";
    EXPECT_FALSE(Downloader(quickLimits).download(url, target, true));
    expectOldFileKept();
    // 500 of the announced 1000 bytes arrive, which libcurl reports as a partial file.
    EXPECT_EQ(logBody(), fmt::format("Download error: '{}' for {}\n", curl_easy_strerror(CURLE_PARTIAL_FILE), url));
}

TEST_F(DownloadTest, StalledTransferEndsByTheLowSpeedLimit) {
    const std::string url = site.base() + "stall";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(Downloader(quickLimits).download(url, target, true));
    // Lies between the limit of one second and the site's own wait of about 30 seconds. Without
    // the limit, the site would end the body in the normal way after its wait and the download
    // would succeed with "begin".
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    expectOldFileKept();
    EXPECT_EQ(logBody(),
              fmt::format("Download error: '{}' for {}\n", curl_easy_strerror(CURLE_OPERATION_TIMEDOUT), url));
}

TEST_F(DownloadTest, StopRequestOrClosingAbortsARunningTransfer) {
    // Either flag alone must be enough, so each gets a round of its own.
    std::atomic<bool>* const flags[] = {&stopRequest.stop, &programClosing};
    for (std::atomic<bool>* flag : flags) {
        // A new site for each round, since stalled() stays true once set; with a shared one the
        // second flag would be raised before its transfer had begun.
        const LoopbackSite stallingSite;
        // The download blocks the test's thread, so another thread raises the flag, once the site
        // reports the stall or after about 5 seconds at the latest.
        std::thread requester([&] {
            for (int i = 0; i < 1000 && !stallingSite.stalled(); ++i) std::this_thread::sleep_for(5ms);
            *flag = true;
        });
        // Limits far beyond the test's patience: only the flag can end it.
        const DownloadLimits patient{20000ms, 1, 60s};
        EXPECT_FALSE(Downloader(patient).download(stallingSite.base() + "stall", target, true));
        // Joined before the flag is cleared, so the thread cannot set it again afterwards.
        requester.join();
        *flag = false;
        expectOldFileKept();
    }
    const std::string aborted = curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK);
    const std::string log = logBody();
    int abortLines = 0;
    // Counts the message in the whole log, which must hold it once for each flag.
    for (auto at = log.find(aborted); at != std::string::npos; at = log.find(aborted, at + 1)) ++abortLines;
    EXPECT_EQ(abortLines, 2) << log;
}

TEST_F(DownloadTest, OnlyHttpAndHttpsAreFetched) {
    const fs::path local = scratch.path() / "local.txt";
    // The file does exist, so the failure comes from the scheme and not from a missing file.
    testing_support::writeFile(local, "local file");
    const std::string url = "file://" + local.string();
    EXPECT_FALSE(Downloader(quickLimits).download(url, target, true));
    expectOldFileKept();
    EXPECT_EQ(logBody(),
              fmt::format("Download error: '{}' for {}\n", curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL), url));
}

TEST(DownloadLimits, DefaultsBoundADeadOrStalledSite) {
    const DownloadLimits limits;
    EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(20));
    EXPECT_EQ(limits.lowSpeedBytesPerSecond, 64);
    EXPECT_EQ(limits.lowSpeedTime, std::chrono::seconds(30));
    // Zero means no cap: quickLimits leaves this value alone and its downloads still arrive.
    EXPECT_EQ(limits.maxBytes, 0);
}

// The path is relative to the site's base, and the cap is the only limit that differs from
// quickLimits.
struct SizeCapCase {
    const char* name;
    const char* path;
    std::int64_t maxBytes;
    std::size_t bodyBytes;  // 0: the download fails
};

void PrintTo(const SizeCapCase& c, std::ostream* out) { *out << c.name; }

class DownloadSizeCapTest : public DownloadTest, public ::testing::WithParamInterface<SizeCapCase> {};

TEST_P(DownloadSizeCapTest, AnswerOverTheCapFailsAndKeepsTheOldFile) {
    const SizeCapCase& c = GetParam();
    const std::string url = site.base() + c.path;
    DownloadLimits limits = quickLimits;
    limits.maxBytes = c.maxBytes;
    const bool done = Downloader(limits).download(url, target, true);
    // A row that expects a body checks only its size; the others go on to the checks for a
    // failure.
    if (c.bodyBytes > 0) {
        EXPECT_TRUE(done);
        EXPECT_EQ(readFile(target).size(), c.bodyBytes);
        return;
    }
    EXPECT_FALSE(done);
    expectOldFileKept();
    EXPECT_EQ(logBody(), fmt::format("Download error: 'more than {} bytes' for {}\n", c.maxBytes, url));
}

// The cap is inclusive: the 14-byte file passes at 14 and fails at 13. The chunked answer states
// no size, so only counting while it arrives can stop it: with a cap of 250 the third chunk takes
// it from 200 to 300.
INSTANTIATE_TEST_SUITE_P(Caps, DownloadSizeCapTest,
                         ::testing::Values(SizeCapCase{"StatedSizeOverTheCap", "12/dbase.enc", 13, 0},
                                           SizeCapCase{"StatedSizeAtTheCap", "12/dbase.enc", 14, 14},
                                           SizeCapCase{"UnstatedSizeOverTheCap", "chunked", 250, 0},
                                           SizeCapCase{"UnstatedSizeAtTheCap", "chunked", 300, 300}),
                         [](const ::testing::TestParamInfo<SizeCapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DownloadTest, TargetInAMissingFolderSendsNoRequest) {
    const fs::path unreachable = scratch.path() / "missing" / "dbase.enc";
    EXPECT_FALSE(Downloader(quickLimits).download(site.base() + "12/dbase.enc", unreachable, true));
    // The output file is opened before anything is sent, so a target that cannot be written costs
    // no request.
    EXPECT_EQ(site.requests(), 0);
    EXPECT_EQ(logBody(), "Could not open output file: " + unreachable.string() + "\n");
}

TEST_F(DownloadTest, RefusedSiteBaseSendsNoRequest) {
    // The host is not a loopback one and the scheme is plain http, so the base is refused. The old
    // file stays, and the log gives both the refusal and the failed download.
    ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", "http://downloads.example.org/downloads/");
    EXPECT_FALSE(gf_downloadFile("dbase.enc", target));
    EXPECT_EQ(readFile(target), "old data");
    const std::string log = logBody();
    EXPECT_NE(log.find("==> download site 'http://downloads.example.org/downloads/' of TARNWICK_DOWNLOAD_SITE refused"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("==> Downloading 'dbase.enc' failed !\n"), std::string::npos) << log;
}

TEST(DownloadSite, BaseIsTheDefaultOrTheVariableEndingInASlash) {
    {
        // No value stands for an unset variable; unset and empty both lead to the default.
        ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", std::nullopt);
        EXPECT_EQ(gf_downloadSiteBase(), std::string(defaultDownloadSiteBase));
    }
    {
        ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", "");
        EXPECT_EQ(gf_downloadSiteBase(), std::string(defaultDownloadSiteBase));
    }
    // The value has no slash at its end; one is added, so the version folder and the file name can
    // simply be appended.
    ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", "http://localhost:8080/downloads");
    EXPECT_EQ(gf_downloadSiteBase(), "http://localhost:8080/downloads/");
    EXPECT_EQ(gf_downloadFileUrl(*gf_downloadSiteBase(), 12, "dbase.enc"),
              "http://localhost:8080/downloads/12/dbase.enc");
    // The default must itself meet the rules for a base: https, and a slash at the end.
    EXPECT_TRUE(std::string_view(defaultDownloadSiteBase).starts_with("https://"));
    EXPECT_TRUE(std::string_view(defaultDownloadSiteBase).ends_with("/downloads/"));
}

// With https any host will do; with http the host itself must be loopback. Scheme and host are
// compared without regard to case, and the whole 127 range counts, not just its first address. A
// user name before the @ is not the host, so a loopback address placed there does not help, nor
// does one that merely begins a longer host name. Incomplete or out-of-range addresses, other
// schemes and a missing host are refused.
TEST(DownloadSite, PlainHttpIsAcceptedOnlyForLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://downloads.tarnwick.example/downloads/", true},
        {"HTTPS://Example.org/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.255.1.2/downloads/", true},
        {"http://localhost/", true},
        {"http://LOCALHOST:1", true},
        {"http://[::1]:8080/", true},
        {"http://user@127.0.0.1/", true},
        {"http://example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.256/", false},
        {"http://127.0.0/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///tmp/", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& [base, accepted] : cases) EXPECT_EQ(gf_isAcceptedDownloadBase(base), accepted) << base;
}

}  // namespace
