// Downloads from the maker's site: the site's base address, the URLs of its files, and the
// Downloader that fetches one URL into one file.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view defaultDownloadSiteBase = "https://downloads.tarnwick.example/downloads/";
// Replaces the default base when set (tests point it at a loopback server).
inline constexpr std::string_view downloadSiteVariable = "TARNWICK_DOWNLOAD_SITE";
inline constexpr std::string_view downloadUserAgent = "TRWK";

// https to any host, or plain http to a loopback address (127.0.0.0/8, localhost, [::1]).
bool gf_isAcceptedDownloadBase(std::string_view base);

// The base in use, ending in a slash: the variable's value when set, else the default.
// Nothing when the variable names a base that is refused (logged).
std::optional<std::string> gf_downloadSiteBase();

// "{}{}/{}" of the base, the major version and the file name.
std::string gf_downloadFileUrl(std::string_view base, std::int32_t majorVersion, std::string_view fileName);

// Bounds that keep a dead or stalled site from holding the calling thread.
struct DownloadLimits {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(20)};
    // Given up when slower than this many bytes a second for lowSpeedTime (whole seconds).
    long lowSpeedBytesPerSecond = 64;
    std::chrono::seconds lowSpeedTime{30};
    // A transfer that would bring more bytes than this fails (0: no bound), whether the answer
    // states its size or not.
    std::int64_t maxBytes = 0;
};

// Owns one libcurl easy handle; one per task, never shared between threads.
class Downloader {
public:
    explicit Downloader(DownloadLimits limits = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Fetches the URL into "<target>.part" and renames that over the target only when the whole
    // transfer succeeded with the status 200; otherwise (redirects included, which are not
    // followed) the part file is removed and an older target stays as it was.
    // binary false writes every line feed as CR LF. Aborted when a stop is requested or the
    // program closes. Failures are logged and give false; nothing is raised.
    bool download(const std::string& url, const std::filesystem::path& targetPath, bool binary);

private:
    CURL* handle_ = nullptr;
    DownloadLimits limits_;
};

// Downloads the site's file of that name for the running major version, in binary mode.
// Logs "Downloaded '{}' to '{}'" or the error line "Downloading '{}' failed !".
bool gf_downloadFile(std::string_view fileName, const std::filesystem::path& targetPath, DownloadLimits limits = {});
