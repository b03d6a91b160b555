// The static-refresh announcement: the notice counts to the next multiple of 15 of the pass
// count, and the worker is asked for the refresh whatever the message line shows.
#include "app/static_refresh.h"

#include "app_fixture.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/worker_requests.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using app_testing::AppTest;

// One pass count with the exact text expected for it, so wording and plural are checked along with
// the number.
struct AnnouncementCase {
    std::int32_t secondCount;
    const char* notice;
};

// GoogleTest finds this by argument-dependent lookup and prints the pass count for a failing case
// instead of raw bytes.
void PrintTo(const AnnouncementCase& c, std::ostream* out) { *out << "pass " << c.secondCount; }

class StaticRefreshAnnouncement : public AppTest, public ::testing::WithParamInterface<AnnouncementCase> {};

TEST_P(StaticRefreshAnnouncement, CountsToTheNextMultipleOf15AndAsksTheWorker) {
    gf_announceStaticRefresh(GetParam().secondCount);
    EXPECT_EQ(gf_messageLineCopy().notice, GetParam().notice);
    EXPECT_TRUE(staticRefreshRequest.load());
    // The announcement goes to the message line alone and leaves no log entry.
    EXPECT_THAT(logLines(), ::testing::IsEmpty());
}

// The seconds shown are 15 minus the remainder of the count by 15: 7 gives 8, and 1201 leaves 1
// and gives 14. Exact multiples such as 0 and 15 give a full 15, never 0, and 14 gives the
// singular "1 second".
INSTANTIATE_TEST_SUITE_P(
    Passes, StaticRefreshAnnouncement,
    ::testing::Values(AnnouncementCase{7, "Tarnwick_P3D will update static parking in 8 seconds ..."},
                      AnnouncementCase{0, "Tarnwick_P3D will update static parking in 15 seconds ..."},
                      AnnouncementCase{15, "Tarnwick_P3D will update static parking in 15 seconds ..."},
                      AnnouncementCase{14, "Tarnwick_P3D will update static parking in 1 second ..."},
                      AnnouncementCase{1201, "Tarnwick_P3D will update static parking in 14 seconds ..."}),
    [](const auto& info) { return "Pass" + std::to_string(info.param.secondCount); });

class StaticRefreshTest : public AppTest {};

// Pass 3 would otherwise announce 12 seconds. While an error stands the notice stays empty, yet
// the request flag is set, so the refresh does not depend on the text being shown.
TEST_F(StaticRefreshTest, IsRequestedEvenWhileAnErrorShows) {
    gf_showError("bad");
    gf_announceStaticRefresh(3);
    EXPECT_EQ(gf_messageLineCopy().error, "bad");
    EXPECT_EQ(gf_messageLineCopy().notice, "");
    EXPECT_TRUE(staticRefreshRequest.load());
}

}  // namespace
