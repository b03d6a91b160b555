// Reading the dbase from its encrypted file: the demo data, and every way the file can fail.
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/dbase_fixture.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/dbase_reader.h"
#include "foundation/user_error.h"
#include "tools/datakit/secret_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using dbase_testing::DbaseTest;
using dbase_testing::DbaseXml;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Reads the dbase from an encrypted file, either the demo data or a fixture XML that a test
// encrypts itself, and checks what becomes of the plain copy. A missing file or a wrong key throws
// a runtime error, XML that cannot be parsed gives false and a log line, and bad content throws a
// user error. The plain copy is removed in all of these cases but the last. Tests write with
// encrypt() first and then read, directly or through runtimeErrorOfRead().
class DbaseFileTest : public DbaseTest {
protected:
    fs::path encrypted() const { return folder.path() / "dbase.enc"; }
    fs::path plain() const { return folder.path() / "dbase.xml"; }

    void encrypt(const std::string& xml, const DataFileKey& key = defaultDataFileKey) {
        folder.write("source.xml", xml);
        const auto error = gf_encryptFile(folder.path() / "source.xml", encrypted(), key);
        ASSERT_FALSE(error.has_value()) << *error;
    }

    std::string runtimeErrorOfRead() {
        try {
            gf_readDbaseFrom(encrypted(), plain());
        } catch (const std::runtime_error& error) {
            // Only the text is kept, so tests can compare the whole message. Exceptions not
            // derived from runtime_error pass through and fail the test.
            return error.what();
        }
        // Also the result when the reading returns false, since only exceptions are told apart
        // here.
        return "no error";
    }
};

TEST_F(DbaseFileTest, DemoDataLoadsWithItsCountLines) {
    const fs::path demo = fs::path(TARNWICK_DEMO_INPUT_DIR) / "dbase.enc";
    ASSERT_TRUE(fs::exists(demo)) << demo;
    ASSERT_TRUE(gf_readDbaseFrom(demo, plain()));
    EXPECT_FALSE(fs::exists(plain())) << "the plain file is removed once read";
    const std::string log = folder.logBody();
    // The counts are fixed numbers in a fixed order, so any change to the demo data has to be
    // followed here and in the record count below.
    EXPECT_THAT(log, StartsWith("\n  284 ICAO model codes\n    7 prefixes\n   77 ICAO airline codes\n"
                                "   17 cargo operators\n   16 publishers\n   38 fixes\n 1782 dbase records read\n"));
    // Problems are logged behind this arrow, so the demo data must load without a single one.
    EXPECT_THAT(log, ::testing::Not(HasSubstr("==> ")));
    EXPECT_EQ(gf_dbase().records.size(), 1782u);
    EXPECT_TRUE(gf_isKnownModel("B738"));
}

TEST_F(DbaseFileTest, EncryptedFixtureReadsAndRemovesThePlainFile) {
    encrypt(DbaseXml{}.text());
    ASSERT_TRUE(gf_readDbaseFrom(encrypted(), plain()));
    EXPECT_FALSE(fs::exists(plain()));
    EXPECT_EQ(gf_dbase().records.size(), 5u);
}

TEST_F(DbaseFileTest, MissingEncryptedFileThrowsNamingIt) {
    EXPECT_EQ(runtimeErrorOfRead(), encrypted().string() + " not available");
}

TEST_F(DbaseFileTest, FileOfAnotherKeyThrowsStreamDecryptFailed) {
    DataFileKey otherKey = defaultDataFileKey;
    // Inverts one byte, which makes the key differ from the one the reading uses.
    otherKey[0] ^= 0xff;
    encrypt(DbaseXml{}.text(), otherKey);
    EXPECT_EQ(runtimeErrorOfRead(), encrypted().string() + " stream decrypt failed");
    EXPECT_FALSE(fs::exists(plain()));
}

TEST_F(DbaseFileTest, UnparseablePlainFileIsLoggedRemovedAndFalse) {
    // Decrypts correctly but is cut off as XML, so the failure comes from the parser and not from
    // the decryption.
    encrypt("<root><aircrafts>");
    EXPECT_FALSE(gf_readDbaseFrom(encrypted(), plain()));
    EXPECT_FALSE(fs::exists(plain()));
    EXPECT_THAT(folder.logBody(), HasSubstr("==> '" + plain().string() + "' not read because of "));
    // A failed parse must leave no model codes behind.
    EXPECT_TRUE(gf_dbase().knownModelCodes.empty());
}

TEST_F(DbaseFileTest, UserErrorLeavesThePlainFileForTheCleanUp) {
    encrypt(DbaseXml{}.drop("heavy").text());
    EXPECT_THROW(gf_readDbaseFrom(encrypted(), plain()), vel::UserErrorException);
    // Unlike the parse failure above, the exception leaves the reading before the plain file is
    // removed, so whoever handles the user error has to delete it.
    EXPECT_TRUE(fs::exists(plain()));
}

}  // namespace
