// The program update through the version check: a signed archive becomes the installer in
// "new_version" with its notes and README and stops the run; every failure is user error 112
// and leaves no installer, old or new.
#include "app/program_update.h"

#include "app/self_update.h"
#include "foundation/user_error.h"
#include "foundation/version_data.h"
#include "support/pattern_bytes.h"
#include "tools/datakit/command_line.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace app_testing;

// A local site serves a version list, an archive and release notes, and check() is run against it,
// so the whole update is seen from the files, requests, log lines and message boxes it leaves.
// Success makes check() return false with the stop request set for a new version, while an
// up-to-date program gives true. A failed update throws the user error instead and leaves the stop
// request unset. The failures run through one parameterised test, in which arrange() prepares the
// site for a fault and the table names the log line expected for it. Most checks compare whole
// sets of names, so a leftover file is noticed as well as a missing one.
const std::string updateFailedText =
    "112: The downloading/unzipping of the new version failed? Try manually via the Fernholt website";
const std::string normalNotice =
    "A new version is available.\nThe installer can be executed normally (no Administrator rights required).";

using testing_support::patternBytes;

class ProgramUpdateTest : public UpdateTest {
protected:
    // Every test starts with release notes that can be fetched; the test about missing notes
    // replaces this route with a 404.
    ProgramUpdateTest() { site_.serveBody("docs/ReleaseNotes.pdf", "%PDF release notes"); }

    // Installers of an earlier attempt, which no failure may let pass for a new one.
    void placeStaleInstallers() {
        // These are the three places that the failure test later finds empty: the program folder,
        // the new_version folder and the downloaded archive.
        folder_.write("program/install_new_version.exe", "stale installer");
        folder_.write("program/new_version/install_new_version.exe", "stale installer");
        folder_.write("program/latest_version.zip", "stale archive");
    }

    // Must stay declared before archive_, because members are initialised in order of declaration
    // and the archive is built from these bytes.
    const std::string installer_ = patternBytes(700000);  // more than one read piece
    const std::string archive_ = zipBytes({{"install_new_version.exe", installer_}});
};

TEST_F(ProgramUpdateTest, SignedArchiveLeavesTheInstallerNotesAndReadmeAndStopsWithNewVersion) {
    // A plain file and a subfolder are left in new_version beforehand: the file has to go and the
    // subfolder has to stay, as the set of names below shows.
    folder_.write("program/new_version/old.txt", "from an earlier version");
    fs::create_directories(program_ / "new_version" / "kept");
    placeStaleInstallers();
    // The data key "airports" is offered at a high version too, so that it would be logged or
    // fetched if the check went on past the program update.
    serveList(json{{"p3d_app", offer(archive_)}, {"airports", versionObject(9, 9, 9)}});
    serveArchive(archive_);

    EXPECT_FALSE(check());

    const fs::path folder = program_ / "new_version";
    EXPECT_EQ(namesIn(folder),
              (std::set<std::string>{"install_new_version.exe", "ReleaseNotes.pdf", "README.txt", "kept"}));
    // Comparing the content, not just the name, shows that the stale installer was replaced.
    EXPECT_EQ(ScratchFolder::read(folder / "install_new_version.exe"), installer_);
    EXPECT_EQ(ScratchFolder::read(folder / "ReleaseNotes.pdf"), "%PDF release notes");
    EXPECT_EQ(ScratchFolder::read(folder / "README.txt"), normalNotice + "\n");
    // Neither the stale installer nor any latest_version.zip, stale or just downloaded, remains
    // beside the four folders.
    EXPECT_EQ(namesIn(program_), (std::set<std::string>{"input", "output", "docs", "new_version"}));
    EXPECT_EQ(opened(), folder.string());
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_TRUE(stopRequest.stop);
    const StopSnapshot stop = gf_stopSnapshot();
    EXPECT_EQ(stop.reason, exit_reason::newVersion);
    EXPECT_EQ(stop.restartDelaySeconds, 0);
    // The data keys wait for the new version.
    EXPECT_EQ(site_.requested(), (std::vector<std::string>{"versions.json", "release/Tarnwick_P3D/latest_version.zip",
                                                           "docs/ReleaseNotes.pdf"}));
    const auto log = logLines();
    EXPECT_TRUE(holds(log, "p3d_app program version at web = 12.2.1"));
    EXPECT_TRUE(holds(log, "Downloaded latest_version.zip"));
    EXPECT_TRUE(holds(log, "latest_version.zip unzipped to install_new_version.exe"));
    EXPECT_TRUE(holds(log, "A new version is available."));
    for (const std::string& line : log) EXPECT_EQ(line.find("airports"), std::string::npos) << line;
}

// Covers the tool and the program together: the key and signature come from datakit's printed
// output rather than from the fixture's offer(), so a change of format on either side fails here.
TEST_F(ProgramUpdateTest, ArchiveSignedWithTheMakersToolIsTaken) {
    const fs::path secret = folder_.path() / "maker.key";
    const fs::path archive = folder_.path() / "latest_version.zip";
    testing_support::writeFile(archive, archive_);
    std::ostringstream publicKey, signed_, err;
    ASSERT_EQ(gf_runDatakit(std::vector<std::string>{"keygen", secret.string()}, publicKey, err), 0) << err.str();
    ASSERT_EQ(gf_runDatakit(std::vector<std::string>{"sign", archive.string(), secret.string()}, signed_, err), 0)
        << err.str();
    // The tool prints the public key first, as 64 hex digits, two for each of the 32 bytes.
    const auto key = gf_parseHex<32>(publicKey.str().substr(0, 64));
    ASSERT_TRUE(key);
    // The check verifies against this key from now on, so the archive must be signed with the
    // secret that keygen wrote in the step before.
    gf_setUpdatePublicKey(*key);
    json entry = versionObject(12, 2, 1);
    // Merges the fields that the sign command printed into the version entry. Without a usable
    // "size" and "signature" among them the update would be refused.
    entry.update(json::parse(signed_.str()));
    serveList(json{{"p3d_app", entry}});
    serveArchive(archive_);

    EXPECT_FALSE(check());

    EXPECT_EQ(ScratchFolder::read(program_ / "new_version" / "install_new_version.exe"), installer_);
}

TEST_F(ProgramUpdateTest, OnlyTheEntryNamedAsTheInstallerIsTaken) {
    // Two of the entries carry the right file name behind a path, one above and one below the
    // target folder. Only an exact match of the whole entry name may be unpacked.
    const std::string archive = zipBytes({{"README.txt", "read me"},
                                          {"../install_new_version.exe", "outside"},
                                          {"install_new_version.exe", installer_},
                                          {"sub/install_new_version.exe", "nested"}});
    serveList(json{{"p3d_app", offer(archive)}});
    serveArchive(archive);

    EXPECT_FALSE(check());

    EXPECT_EQ(ScratchFolder::read(program_ / "new_version" / "install_new_version.exe"), installer_);
    // The archive's own README.txt was passed over, as the log shows, so the README.txt here is
    // the one that the update writes.
    EXPECT_EQ(namesIn(program_ / "new_version"),
              (std::set<std::string>{"install_new_version.exe", "ReleaseNotes.pdf", "README.txt"}));
    // An entry path resolved against the program folder would land here, one level above it.
    EXPECT_FALSE(fs::exists(folder_.path() / "install_new_version.exe"));
    EXPECT_FALSE(fs::exists(program_ / "sub"));
    const auto log = logLines();
    EXPECT_TRUE(holds(log, "Passed over entry 'README.txt' of latest_version.zip"));
    EXPECT_TRUE(holds(log, "Passed over entry '../install_new_version.exe' of latest_version.zip"));
}

TEST_F(ProgramUpdateTest, MissingReleaseNotesAreLoggedAndTheUpdateGoesOn) {
    // The notes are an extra: their failure costs one file and one log line, while the installer,
    // the README and the stop stay as in a full success.
    site_.set("docs/ReleaseNotes.pdf", Route{Answer::body, 404, "gone"});
    serveList(json{{"p3d_app", offer(archive_)}});
    serveArchive(archive_);

    EXPECT_FALSE(check());

    EXPECT_EQ(namesIn(program_ / "new_version"), (std::set<std::string>{"install_new_version.exe", "README.txt"}));
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::newVersion);
    EXPECT_TRUE(holds(logLines(), "==> could not download ReleaseNotes.pdf to new_version"));
}

TEST_F(ProgramUpdateTest, ExplorerThatFailsGetsAWarningBoxAndANotice) {
    writeOpener(1);
    serveList(json{{"p3d_app", offer(archive_)}});
    serveArchive(archive_);

    EXPECT_FALSE(check());

    // The box has its own short text; the longer advice goes to the message line and the log.
    EXPECT_EQ(boxes_.shown(), (std::vector<shell::ShownMessageBox>{{"Could not open File Explorer at new version",
                                                                    "TRWK", shell::MessageIcon::warning}}));
    const std::string notice =
        "Opening file explorer at the new version failed? Try manually via the Fernholt website.";
    EXPECT_EQ(gf_messageLineCopy().notice, notice);
    EXPECT_TRUE(holds(logLines(), notice));
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::newVersion);
}

TEST_F(ProgramUpdateTest, RunningVersionOrOlderAtTheSiteIsUpToDate) {
    // 12.1.9 has the higher last number but the lower middle one, so it counts as older than
    // 12.2.0 only if the parts are compared from left to right.
    for (const json& web : {versionObject(12, 2, 0), versionObject(12, 1, 9)}) {
        serveList(json{{"p3d_app", web}});
        EXPECT_TRUE(check());
    }
    EXPECT_FALSE(stopRequest.stop);
    EXPECT_FALSE(fs::exists(program_ / "new_version"));
    const auto log = logLines();
    EXPECT_TRUE(holds(log, "p3d_app program version at web = 12.2.0"));
    EXPECT_TRUE(holds(log, "p3d_app program version at web = 12.1.9"));
    // One such line for each of the two rounds, the equal version and the older one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "p3d_app version up-to-date"), 2);
    // The list is fetched in each round, but neither an archive nor notes are requested.
    for (const std::string& path : site_.requested()) EXPECT_EQ(path, "versions.json");
}

// How the site or the list fails the update; each ends in user error 112.
enum class Fault {
    // From here to the redirect, the archive does not arrive as a complete direct answer.
    archiveNotFound,
    archiveServerError,
    archiveCutShort,
    archiveStalls,
    archiveRedirected,
    // This page arrives with status 200, so it is the comparison with the stated size that finds
    // it out.
    htmlPageInsteadOfArchive,
    archiveLargerThanStated,
    signedWithAnotherKey,
    tamperedAfterSigning,
    // The trailing underscore is needed because unsigned is a keyword.
    unsigned_,
    signatureNotHex,
    sizeMissing,
    // The last three are signed correctly and of the stated size, so they get past those checks
    // and fail at the archive's content.
    noInstallerEntry,
    damagedEntry,
    notAZip,
};

struct FailureCase {
    const char* name;
    Fault fault;
    const char* line;  // the log line that says why, up to its end or a ": " detail
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Six cases share this beginning, since a download that breaks off for whatever reason ends in the
// same line.
constexpr const char* downloadFailed = "Downloading program installer file version 12.2.1 failed";
// Used when the list entry itself is unfit: a missing or malformed signature, a missing size, or a
// size over the bound.
constexpr const char* notTaken =
    "==> versions.json offers version 12.2.1 without a usable \"size\" and \"signature\": not taken";
constexpr const char* notTheMakers = "==> latest_version.zip is not the maker's: the signature does not match the file";

class ProgramUpdateFailureTest : public ProgramUpdateTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // The archive served and the "p3d_app" entry that offers it.
    std::pair<std::string, json> arrange(Fault fault) {
        // An empty archive in the returned pair means that the route is already set here, or
        // deliberately left unset; otherwise the test serves the returned bytes.
        const std::string archivePath = "release/Tarnwick_P3D/latest_version.zip";
        switch (fault) {
            case Fault::archiveNotFound:
                // No route is set for the archive, so the site has nothing to give for its path.
                return {"", offer(archive_)};
            case Fault::archiveServerError:
                site_.set(archivePath, Route{Answer::body, 500, "server error"});
                return {"", offer(archive_)};
            case Fault::archiveCutShort:
                // Sends the first 1000 bytes and then breaks off, while the entry states the size
                // of the whole archive.
                site_.set(archivePath, Route{Answer::cut, 200, archive_.substr(0, 1000)});
                return {"", offer(archive_)};
            case Fault::archiveStalls:
                site_.set(archivePath, stallingRoute);
                return {"", offer(archive_)};
            case Fault::archiveRedirected:
                site_.set(archivePath, Route{Answer::redirect, 302, "elsewhere/latest_version.zip"});
                // The genuine archive waits at the target, so the case can fail only if the
                // redirect is not followed.
                site_.serveBody("elsewhere/latest_version.zip", archive_);
                return {"", offer(archive_)};
            case Fault::htmlPageInsteadOfArchive:
                // The body is 33 bytes long: 12 for the opening tags, 7 for the text and 14 for
                // the closing tags. The expected log line quotes this number, so change both
                // together.
                site_.set(archivePath, Route{Answer::body, 200, "<html><body>Sign in</body></html>", "text/html"});
                return {"", offer(archive_)};
            case Fault::archiveLargerThanStated: {
                json entry = offer(archive_);
                // The signature still fits the file; only the stated size is one byte short. The
                // expected line is the failed download, not the size comparison that the page
                // above runs into.
                entry["size"] = archive_.size() - 1;
                return {archive_, entry};
            }
            case Fault::signedWithAnotherKey: {
                SigningPublicKey otherPublic{};
                SecretKey otherSecret{};
                // Makes a valid key pair that the program does not know, so the signature is well
                // formed and true to the file but belongs to someone else.
                crypto_sign_keypair(otherPublic.data(), otherSecret.data());
                json entry = offer(archive_);
                entry["signature"] = signatureHex(archive_, otherSecret);
                return {archive_, entry};
            }
            case Fault::tamperedAfterSigning: {
                std::string tampered = archive_;
                // Flipping one bit keeps the length, so the size check passes and the signature
                // has to catch it.
                tampered[tampered.size() / 2] ^= 0x01;
                return {tampered, offer(archive_)};
            }
            case Fault::unsigned_: {
                json entry = offer(archive_);
                entry.erase("signature");
                return {archive_, entry};
            }
            case Fault::signatureNotHex: {
                json entry = offer(archive_);
                // Has the length of a real signature, 64 bytes as 128 hex digits, so the
                // characters alone make it unusable.
                entry["signature"] = std::string(128, 'x');
                return {archive_, entry};
            }
            case Fault::sizeMissing: {
                json entry = offer(archive_);
                entry.erase("size");
                return {archive_, entry};
            }
            case Fault::noInstallerEntry: {
                const std::string archive = zipBytes({{"README.txt", "read me"}});
                return {archive, offer(archive)};
            }
            case Fault::damagedEntry: {
                // Signed as damaged, so that only the unpacking can find the fault.
                std::string damaged = archive_;
                // Reads a two-byte little-endian field of the ZIP header. The casts keep bytes
                // above 127 from turning negative before they are combined.
                const auto headerField = [&](std::size_t at) {
                    return static_cast<unsigned char>(damaged[at]) | static_cast<unsigned char>(damaged[at + 1]) << 8;
                };
                // The first local header has 30 fixed bytes, then the file name and the extra
                // field, whose lengths stand at offsets 26 and 28. The name
                // install_new_version.exe gives 23, so without an extra field the data would begin
                // at 53.
                const std::size_t data = 30 + headerField(26) + headerField(28);
                // An exclusive-or with a non-zero value is certain to change the byte, and offset
                // 100 lies within the data, leaving the headers readable.
                damaged[data + 100] ^= 0x55;
                return {damaged, offer(damaged)};
            }
            case Fault::notAZip: {
                const std::string bytes = patternBytes(5000);
                return {bytes, offer(bytes)};
            }
        }
        // Each fault returns from the switch; this is for a value outside the enumeration and
        // gives no archive and a null entry.
        return {};
    }
};

TEST_P(ProgramUpdateFailureTest, FailureIsUserError112AndLeavesNoInstaller) {
    const FailureCase& c = GetParam();
    // Placed before the attempt, so that the checks for absence prove a removal and not merely
    // that nothing was written.
    placeStaleInstallers();
    const auto [archive, entry] = arrange(c.fault);
    if (!archive.empty()) serveArchive(archive);
    serveList(json{{"p3d_app", entry}});

    try {
        check();
        // Reached only if check() returns normally. The failure is not fatal, so the file and log
        // checks below still run; an exception of another type would leave the test at once.
        ADD_FAILURE() << "no user error";
    } catch (const vel::UserErrorException& error) {
        EXPECT_EQ(std::string(error.what()), updateFailedText);
    }

    EXPECT_FALSE(fs::exists(program_ / "install_new_version.exe"));
    EXPECT_FALSE(fs::exists(program_ / "latest_version.zip"));
    EXPECT_FALSE(fs::exists(program_ / "new_version" / "install_new_version.exe"));
    // The partly written installer carries this suffix, and a damaged entry must not leave it
    // behind either.
    EXPECT_FALSE(fs::exists(program_ / "new_version" / "install_new_version.exe.part"));
    // The README, the stop request and the opened folder belong to success, so none of them may
    // appear here.
    EXPECT_FALSE(fs::exists(program_ / "new_version" / "README.txt"));
    EXPECT_FALSE(stopRequest.stop);
    EXPECT_TRUE(opened().empty());
    const auto log = logLines();
    // Compares beginnings only, because some lines go on with a detail, such as the reason after
    // "install_new_version.exe: ".
    EXPECT_TRUE(holdsLineStarting(log, c.line)) << "no line beginning with " << c.line;
}

// The lambda makes the short name part of the test's name, so it must be unique and hold only
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramUpdateFailureTest,
    ::testing::Values(
        FailureCase{"ArchiveNotFound", Fault::archiveNotFound, downloadFailed},
        FailureCase{"ArchiveServerError", Fault::archiveServerError, downloadFailed},
        FailureCase{"ArchiveCutShort", Fault::archiveCutShort, downloadFailed},
        FailureCase{"ArchiveStalls", Fault::archiveStalls, downloadFailed},
        FailureCase{"ArchiveRedirected", Fault::archiveRedirected, downloadFailed},
        FailureCase{"HtmlPageInsteadOfArchive", Fault::htmlPageInsteadOfArchive, "==> latest_version.zip has 33 bytes"},
        FailureCase{"ArchiveLargerThanStated", Fault::archiveLargerThanStated, downloadFailed},
        FailureCase{"SignedWithAnotherKey", Fault::signedWithAnotherKey, notTheMakers},
        FailureCase{"TamperedAfterSigning", Fault::tamperedAfterSigning, notTheMakers},
        FailureCase{"Unsigned", Fault::unsigned_, notTaken},
        FailureCase{"SignatureNotHex", Fault::signatureNotHex, notTaken},
        FailureCase{"SizeMissing", Fault::sizeMissing, notTaken},
        FailureCase{"NoInstallerEntry", Fault::noInstallerEntry,
                    "==> latest_version.zip holds no install_new_version.exe"},
        FailureCase{"DamagedEntry", Fault::damagedEntry, "==> Unzipping error code: install_new_version.exe: "},
        FailureCase{"NotAZip", Fault::notAZip, "==> Could not open latest_version.zip"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramUpdateTest, ArchiveOverTheSizeBoundIsNotTaken) {
    json entry = offer(archive_);
    // The served archive is small and its signature genuine, so the stated number alone, one above
    // the bound, has to cause the refusal.
    entry["size"] = updateArchiveMaxBytes + 1;
    serveList(json{{"p3d_app", entry}});
    serveArchive(archive_);
    EXPECT_THROW(check(), vel::UserErrorException);
    // Refused from the list alone: the archive is never requested.
    EXPECT_EQ(site_.requested(), std::vector<std::string>{"versions.json"});
    EXPECT_TRUE(holds(logLines(), notTaken));
}

}  // namespace
