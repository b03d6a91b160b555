// The version check's test world: a program folder as the current folder, a loopback download
// site, an update key of the test's own, a fake file explorer, and the files the site serves
// (version lists, encrypted data files, signed archives).
#pragma once

#include "aircraftdata/data_file_key.h"
#include "app/self_update.h"
#include "app/update_key.h"
#include "app_fixture.h"
#include "foundation/download.h"
#include "foundation/zip_archive.h"
#include "platform/shell/recording_message_boxes.h"
#include "tools/datakit/secret_stream.h"
#include "update_site.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace app_testing {

namespace fs = std::filesystem;
using nlohmann::json;
using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;

inline json versionObject(int major, int minor, int patch) {
    return json{{"major", major}, {"minor", minor}, {"patch", patch}};
}

// Encrypted with the program's data-file key, as the maker's tool makes it.
inline std::string encryptedData(const std::string& plain) {
    std::istringstream in(plain);
    std::ostringstream out;
    if (gf_encryptStream(in, out, defaultDataFileKey)) ADD_FAILURE() << "encrypting the test data failed";
    return out.str();
}

// The lines hold this whole line.
inline bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One of the lines begins with the prefix.
inline bool holdsLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

inline std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

class UpdateTest : public ProgramFolderTest {
protected:
    UpdateTest() {
        if (sodium_init() < 0) ADD_FAILURE() << "libsodium";
        crypto_sign_keypair(publicKey_.data(), secretKey_.data());
        gf_setUpdatePublicKey(publicKey_);
        writeOpener(0);
    }
    ~UpdateTest() override { gf_resetUpdatePublicKey(); }

    bool check() { return gf_checkVersions(quick_); }

    // The fake file explorer: records the folder it is given, exits with the code.
    void writeOpener(int exitCode) {
        folder_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (folder_.path() / "opened").string() +
                                          "\"\nexit " + std::to_string(exitCode) + "\n");
        fs::permissions(folder_.path() / "bin/xdg-open", fs::perms::owner_all);
    }
    std::string opened() const {
        const fs::path file = folder_.path() / "opened";
        return fs::exists(file) ? ScratchFolder::read(file) : "";
    }

    // A zip made outside the program folder, as bytes.
    std::string zipBytes(const ZipEntries& entries) {
        const fs::path path = folder_.path() / "made.zip";
        ZipArchive zip;
        EXPECT_EQ(zip.open(path, ZipMode::write), std::nullopt);
        for (const auto& [name, bytes] : entries) EXPECT_EQ(zip.addBuffer(name, bytes), std::nullopt);
        EXPECT_EQ(zip.close(), std::nullopt);
        std::string bytes = ScratchFolder::read(path);
        fs::remove(path);
        return bytes;
    }

    // Signed in one piece with libsodium, independently of the program's file signing.
    std::string signatureHex(const std::string& bytes, const SecretKey& key) const {
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        FileSignature signature{};
        crypto_sign_final_create(&state, signature.data(), nullptr, key.data());
        return gf_hexText(signature);
    }

    // The "p3d_app" entry offering `archive` as version 12.2.1, signed with the test's key.
    json offer(const std::string& archive) const {
        json entry = versionObject(12, 2, 1);
        entry["size"] = archive.size();
        entry["signature"] = signatureHex(archive, secretKey_);
        return entry;
    }

    void serveList(const json& list) { site_.serveBody("versions.json", list.dump()); }
    void serveArchive(const std::string& archive) {
        site_.serveBody("release/Tarnwick_P3D/latest_version.zip", archive);
    }

    UpdateSite site_;
    SigningPublicKey publicKey_{};
    SecretKey secretKey_{};
    shell::RecordingMessageBoxes boxes_;
    const DownloadLimits quick_{std::chrono::milliseconds(2000), 1000, std::chrono::seconds(1)};

private:
    const testing_support::ScopedEnv siteVariable_{"TARNWICK_DOWNLOAD_SITE", site_.base()};
    const testing_support::ScopedEnv path_{"PATH", (folder_.path() / "bin").string() + ":" +
                                                       (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
};

}  // namespace app_testing
