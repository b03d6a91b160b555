// The download site's addresses and libcurl transfers into replaced files.
#include "foundation/download.h"

#include "foundation/log.h"
#include "foundation/safe_save.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/version_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>

namespace fs = std::filesystem;

namespace {

// Fetches files with libcurl and puts each in place only after a complete transfer.
// gf_downloadFile gets the base address from the environment variable or the default, has it
// checked, builds the URL with the running major version and hands it to a Downloader. While
// curl_easy_perform runs, libcurl calls lf_writeReceived for each piece of data, which counts and
// writes it through a Transfer on the stack of the download method, and lf_checkAbort, which reads
// the program-wide stop flags. Failures come back as false or an empty optional, with the reason
// logged in most cases.
std::string lf_lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string lf_pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool lf_isLoopbackIpv4(std::string_view host) {
    int parts = 0;
    int first = -1;
    while (parts < 4) {
        std::size_t digits = 0;
        int value = 0;
        // Reading stops after four digits, which keeps the value small and still shows that the
        // part is too long.
        while (digits < host.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(host[digits]))) {
            value = value * 10 + (host[digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        if (parts == 0) first = value;
        host.remove_prefix(digits);
        ++parts;
        if (parts < 4) {
            if (host.empty() || host.front() != '.') return false;
            host.remove_prefix(1);
        }
    }
    return host.empty() && first == 127;
}

// The host of an http URL's authority, lower case, brackets kept for IPv6.
std::string lf_host(std::string_view rest) {
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Text up to the last '@' is user information: in "localhost@other" the host is "other", so
    // the loopback name before it does not count.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        // An unclosed bracket gives the empty host, which is refused for https and http alike.
        return close == std::string_view::npos ? std::string() : lf_lower(authority.substr(0, close + 1));
    }
    return lf_lower(authority.substr(0, authority.find(':')));
}

// The file is borrowed and must outlive the transfer, because libcurl keeps only a pointer to this
// struct.
struct Transfer {
    FileReplacement* file = nullptr;
    bool binary = true;
    std::int64_t maxBytes = 0;  // 0: no bound
    std::int64_t received = 0;
    // Tells an exceeded bound from a failed disk write, since libcurl reports both as the same
    // write error.
    bool overMax = false;
};

// Text mode writes line feeds as CR LF, as a text-mode file would on the program's home system.
size_t lf_writeReceived(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t total = size * count;
    const std::string_view bytes(data, total);
    transfer.received += static_cast<std::int64_t>(total);
    // Tested before writing, so the piece that crosses the bound is dropped whole: with a bound of
    // 1000 and 900 received, a piece of 200 is refused. Exactly 1000 bytes pass.
    if (transfer.maxBytes > 0 && transfer.received > transfer.maxBytes) {
        transfer.overMax = true;
        return 0;
    }
    if (transfer.binary) return transfer.file->write(bytes) ? total : 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lineFeed = bytes.find('\n', start);
        if (lineFeed == std::string_view::npos) {
            // A piece may end in the middle of a line; its tail is written as it is and the next
            // piece carries on from there.
            if (!transfer.file->write(bytes.substr(start))) return 0;
            break;
        }
        if (!transfer.file->write(bytes.substr(start, lineFeed - start)) || !transfer.file->write("\r\n")) return 0;
        start = lineFeed + 1;
    }
    return total;
}

// A non-zero result makes libcurl abort, so a stop or the closing program never waits for a transfer.
int lf_checkAbort(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return stopRequest.stop.load() || programClosing.load() ? 1 : 0;
}

}  // namespace

bool gf_isAcceptedDownloadBase(std::string_view base) {
    const std::string lower = lf_lower(base);
    constexpr std::string_view https = "https://";
    constexpr std::string_view http = "http://";
    if (lower.starts_with(https)) return !lf_host(std::string_view(lower).substr(https.size())).empty();
    if (!lower.starts_with(http)) return false;
    const std::string host = lf_host(std::string_view(lower).substr(http.size()));
    return host == "localhost" || host == "[::1]" || lf_isLoopbackIpv4(host);
}

std::optional<std::string> gf_downloadSiteBase() {
    const char* configured = std::getenv(std::string(downloadSiteVariable).c_str());
    // A variable that is set but empty counts as unset.
    std::string base = configured != nullptr && *configured != '\0' ? configured : std::string(defaultDownloadSiteBase);
    if (!gf_isAcceptedDownloadBase(base)) {
        gf_logError(fmt::format("download site '{}' of {} refused: only https, or http to a loopback address", base,
                                downloadSiteVariable));
        return std::nullopt;
    }
    if (!base.ends_with('/')) base += '/';
    return base;
}

// The base must already end in a slash, as none is added after it: "base/", 4 and "a.dat" give
// "base/4/a.dat".
std::string gf_downloadFileUrl(std::string_view base, std::int32_t majorVersion, std::string_view fileName) {
    return fmt::format("{}{}/{}", base, majorVersion, fileName);
}

// A failed curl_easy_init leaves a null handle, which makes each download return false.
Downloader::Downloader(DownloadLimits limits) : handle_(curl_easy_init()), limits_(limits) {}

Downloader::~Downloader() {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

bool Downloader::download(const std::string& url, const fs::path& targetPath, bool binary) {
    if (handle_ == nullptr) return false;
    try {
        fs::path partPath = targetPath;
        // Appended to the full name, so "data.bin" becomes "data.bin.part" in the same folder.
        partPath += ".part";
        FileReplacement file(targetPath, partPath);
        if (!file.isOpen()) {
            gf_logLine(fmt::format("Could not open output file: {}", lf_pathText(targetPath)));
            return false;
        }
        Transfer transfer{&file, binary, limits_.maxBytes};
        // Clears the options of an earlier call, among them the pointer to its Transfer, which is
        // gone by now. Open connections survive the reset and can be used again.
        curl_easy_reset(handle_);
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        // libcurl copies string options, so the temporary may end with this statement.
        curl_easy_setopt(handle_, CURLOPT_USERAGENT, std::string(downloadUserAgent).c_str());
        curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, lf_writeReceived);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L);
        // A redirect is an answer of its own, never followed: the file comes from the site asked.
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which matters in a program with
        // several threads.
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
        // By default, less than 64 bytes a second for 30 seconds ends the transfer. No total time
        // is set, so a slow but steady one may go on.
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, limits_.lowSpeedBytesPerSecond);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.lowSpeedTime.count()));
        curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, lf_checkAbort);
        // Progress calls are off by default; without this line lf_checkAbort would not run.
        curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
        // Refuses an answer that states a larger size before any byte of it is taken.
        if (limits_.maxBytes > 0) curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{limits_.maxBytes});

        const CURLcode result = curl_easy_perform(handle_);
        // Must come before the general error test, or a crossed bound would be logged as a write
        // error.
        if (transfer.overMax || result == CURLE_FILESIZE_EXCEEDED) {
            gf_logLine(fmt::format("Download error: 'more than {} bytes' for {}", limits_.maxBytes, url));
            return false;
        }
        if (result != CURLE_OK) {
            gf_logLine(fmt::format("Download error: '{}' for {}", curl_easy_strerror(result), url));
            return false;
        }
        // Below 400 libcurl sees no failure, but only a 200 carries the file: a redirect's page
        // or an empty 204 must not replace it.
        long status = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            gf_logLine(fmt::format("Download error: 'HTTP status {}' for {}", status, url));
            return false;
        }
        if (!file.commit()) {
            gf_logLine(fmt::format("Download error: '{}' for {}", curl_easy_strerror(CURLE_WRITE_ERROR), url));
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        gf_logLine(fmt::format("Downloader exception: '{}', {} => {}", error.what(), url, lf_pathText(targetPath)));
        return false;
    }
}

bool gf_downloadFile(std::string_view fileName, const fs::path& targetPath, DownloadLimits limits) {
    const std::optional<std::string> base = gf_downloadSiteBase();
    // With a refused base, the bare file name stands in for the URL in the error line.
    const std::string url = base ? gf_downloadFileUrl(*base, g_programVersion.major, fileName) : std::string(fileName);
    if (base && Downloader(limits).download(url, targetPath, true)) {
        gf_logLine(fmt::format("Downloaded '{}' to '{}'", url, lf_pathText(targetPath)));
        return true;
    }
    gf_logError(fmt::format("Downloading '{}' failed !", url));
    return false;
}
