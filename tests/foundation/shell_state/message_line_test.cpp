// The message line: error over notice, stamps and time-out, logging, repaints, and consistency
// under concurrent setters.
#include "foundation/shell_state/message_line.h"

#include "foundation/log.h"
#include "foundation/shell_state/window_messages.h"
#include "platform/ui/recording_window.h"
#include "support/case_name.h"
#include "support/scratch_folder.h"

#include <gmock/gmock.h>

#include <atomic>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

// Each of these five step types stands for one kind of call on the message line, so a table row
// can spell out a call sequence as data and run() can replay it.
struct ShowError {
    std::string text;
};
struct ShowNotice {
    std::string text;
    // Off unless a row asks for it, so a plain ShowNotice{"hello"} expects no log line.
    bool log = false;
};
struct ClearNotice {};
struct ClearError {};
// The seconds counter moves only by calls, so Passes{25} brings it from 0 to 25 at once, without
// waiting.
struct Passes {
    int count = 1;
};
using Step = std::variant<ShowError, ShowNotice, ClearNotice, ClearError, Passes>;

// The last branch takes for granted that the step is Passes. A new step type without its own
// branch would end there, and std::get would throw std::bad_variant_access.
void run(const Step& step) {
    if (const auto* s = std::get_if<ShowError>(&step))
        gf_showError(s->text);
    else if (const auto* s = std::get_if<ShowNotice>(&step))
        gf_showNotice(s->text, s->log);
    else if (std::holds_alternative<ClearNotice>(step))
        gf_clearNotice();
    else if (std::holds_alternative<ClearError>(step))
        gf_clearError();
    else
        for (int i = 0; i < std::get<Passes>(step).count; ++i) gf_advanceMessageLineSeconds();
}

// The texts, stamp and log describe the state after the last step, while repaints counts the posts
// of the whole sequence. Showing "hello" and then the error "bad" therefore expects 2, one post
// for each step.
struct LineCase {
    const char* name;
    std::vector<Step> steps;
    std::string notice;
    std::string error;
    // Zero when no notice shows, otherwise the counter at the moment of showing, but at least 1: a
    // notice set at counter 0 is stamped 1, one set at counter 10 is stamped 10.
    std::int32_t stamp;
    std::vector<std::string> log;
    int repaints;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside LineCase. A
// failing row is then reported by its name.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// A log in a scratch folder, an empty message line and a recording window that sees its posts.
class MessageLineTest : public ::testing::Test {
protected:
    MessageLineTest() {
        gf_resetMessageLine();  // before the window exists, so its repaint is not recorded
        window_.install();
    }
    // The message line is state shared by the whole process. This body runs before the members are
    // destroyed, so the reset happens while the window and the folder still exist.
    ~MessageLineTest() override { gf_resetMessageLine(); }

    // std::getline drops the line ends, and a final one adds no empty entry, so an empty log gives
    // an empty vector and matches {} in the table.
    std::vector<std::string> logLines() const {
        std::vector<std::string> result;
        std::istringstream in(folder_.logBody());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    ScratchFolder folder_;
    ui::RecordingWindow window_;
};

// A notice with stamp s shows up to counter s + 24 and goes at s + 25, so stamp 1 ends at 26 and
// stamp 10 at 35. In the restart row "new" is stamped 20 and the counter ends at 44, one short of
// its limit of 45.
const std::vector<LineCase> lineCases = {
    {"error wins over a later notice, which is neither logged nor posted",
     {ShowError{"disk full"}, ShowNotice{"hello", true}},
     "",
     "disk full",
     0,
     {"Error disk full"},
     1},
    {"an error drops the shown notice", {ShowNotice{"hello"}, ShowError{"bad"}}, "", "bad", 0, {"Error bad"}, 2},
    {"the same error is logged each time it is shown",
     {ShowError{"bad"}, ShowError{"bad"}},
     "",
     "bad",
     0,
     {"Error bad", "Error bad"},
     2},
    {"an empty error clears the error without an error line",
     {ShowError{"bad"}, ShowError{""}, ShowNotice{"back"}},
     "back",
     "",
     1,
     {"Error bad"},
     3},
    {"clearing the notice while an error shows changes nothing",
     {ShowError{"bad"}, ClearNotice{}},
     "",
     "bad",
     0,
     {"Error bad"},
     1},
    {"clearing the error lets notices through again",
     {ShowError{"bad"}, ClearError{}, ClearNotice{}, ShowNotice{"ok", true}},
     "ok",
     "",
     1,
     {"Error bad", "ok"},
     4},
    {"clearing an error that is not shown posts nothing", {ClearError{}}, "", "", 0, {}, 0},
    {"a notice set before the first pass is stamped 1", {ShowNotice{"first"}}, "first", "", 1, {}, 1},
    {"a notice stamped 1 still shows at counter 25", {ShowNotice{"first"}, Passes{25}}, "first", "", 1, {}, 1},
    {"a notice stamped 1 goes when the counter reaches 26", {ShowNotice{"first"}, Passes{26}}, "", "", 0, {}, 2},
    {"a notice set at counter 10 still shows at 34", {Passes{10}, ShowNotice{"ten"}, Passes{24}}, "ten", "", 10, {}, 1},
    {"a notice set at counter 10 goes at 35", {Passes{10}, ShowNotice{"ten"}, Passes{25}}, "", "", 0, {}, 2},
    {"a new notice restarts the time-out",
     {ShowNotice{"old"}, Passes{20}, ShowNotice{"new"}, Passes{24}},
     "new",
     "",
     20,
     {},
     2},
    {"an empty notice with the log flag clears without a log line",
     {ShowNotice{"shown"}, ShowNotice{"", true}},
     "",
     "",
     0,
     {},
     2},
    {"a logged notice is written as a plain line",
     {ShowNotice{"RealTraffic detected at this PC", true}},
     "RealTraffic detected at this PC",
     "",
     1,
     {"RealTraffic detected at this PC"},
     1},
    {"the error is not timed out", {ShowError{"stays"}, Passes{100}}, "", "stays", 0, {"Error stays"}, 1},
};

// Adding the parameter interface to the fixture lets table rows and single tests share it. Each
// row runs on a fixture object of its own, so posts and log lines do not carry over.
class MessageLineSteps : public MessageLineTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(MessageLineSteps, LeaveTextsStampLogAndRepaints) {
    const LineCase& c = GetParam();
    for (const auto& step : c.steps) run(step);

    // One copy serves all three checks, so the texts and the stamp belong to the same moment.
    const MessageLine line = gf_messageLineCopy();
    EXPECT_EQ(line.notice, c.notice);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.noticeStamp, c.stamp);
    EXPECT_THAT(logLines(), ElementsAreArray(c.log));
    const auto posted = window_.posted();
    EXPECT_EQ(static_cast<int>(posted.size()), c.repaints);
    for (const auto& message : posted) EXPECT_EQ(message.id, WM_APP_MESSAGE_LINE);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageLineSteps, ::testing::ValuesIn(lineCases), testing_support::CaseNameOf{});

TEST_F(MessageLineTest, RepaintIsPostedAsWmAppPlus0x60) {
    gf_showNotice("x");
    ASSERT_EQ(window_.posted().size(), 1u);
    // The number is written out because the table compares with the constant itself and would
    // still pass if that constant changed.
    EXPECT_EQ(window_.posted()[0].id, 0x8000u + 0x60u);
}

TEST_F(MessageLineTest, ResetEmptiesTextsCounterAndStamp) {
    gf_showNotice("n");
    // One pass brings the counter to 1, so the 0 expected below can only come from the reset.
    gf_advanceMessageLineSeconds();
    gf_showError("e");
    gf_resetMessageLine();
    const MessageLine line = gf_messageLineCopy();
    EXPECT_EQ(line.notice, "");
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.seconds, 0);
    EXPECT_EQ(line.noticeStamp, 0);
}

// Setters on several threads, the painter copying all the while: every copy holds whole texts,
// never a notice beside an error, and a stamp exactly when a notice shows.
TEST_F(MessageLineTest, ConcurrentSettersLeaveThePainterAConsistentCopy) {
    constexpr int roundCount = 400;
    std::atomic<bool> done{false};
    // The painter only counts what it sees. The expectations run on the main thread after it has
    // been joined.
    std::atomic<int> inconsistent{0};
    std::atomic<int> copies{0};

    // A text is whole when it is empty or has its own prefix at the start and '#' at the end. A
    // copy that mixed two texts or was cut short would miss one of these marks.
    auto wellFormed = [](const std::string& text, const char* prefix) {
        return text.empty() || (text.rfind(prefix, 0) == 0 && text.size() > 10 && text.back() == '#');
    };
    std::thread painter([&] {
        while (!done.load()) {
            const MessageLine line = gf_messageLineCopy();
            ++copies;
            // The bound is seconds + 1 because a notice shown at counter 0 already carries stamp
            // 1.
            const bool ok = (line.noticeStamp == 0) == line.notice.empty() &&
                            (line.error.empty() || line.notice.empty()) && line.noticeStamp <= line.seconds + 1 &&
                            wellFormed(line.notice, "notice-") && wellFormed(line.error, "error---");
            if (!ok) ++inconsistent;
        }
    });
    std::vector<std::thread> setters;
    for (int t = 0; t < 4; ++t) {
        setters.emplace_back([t] {
            for (int i = 0; i < roundCount; ++i) {
                // The shortest notice has 33 characters, too many for the usual in-object string
                // buffers, so copying it touches heap memory that a setter could be replacing.
                const std::string tag = std::to_string(t) + "-" + std::to_string(i) + "-padding-to-defeat-sso#";
                // Adding the thread number shifts the cycle: in round 0 thread 0 shows a notice,
                // thread 1 shows an error and thread 2 clears the error, so different setters
                // meet.
                switch ((i + t) % 6) {
                    case 0:
                        gf_showNotice("notice-" + tag);
                        break;
                    case 1:
                        gf_showError("error---" + tag);
                        break;
                    case 2:
                        gf_clearError();
                        break;
                    case 3:
                        gf_clearNotice();
                        break;
                    case 4:
                        gf_advanceMessageLineSeconds();
                        break;
                    default:
                        gf_showNotice("");
                        break;
                }
            }
        });
    }
    // The setters are joined before the flag is set, so the painter goes on copying until the last
    // change. It is joined in turn before its counts are read.
    for (auto& setter : setters) setter.join();
    done.store(true);
    painter.join();

    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_GT(copies.load(), 0);
    // This counts the rounds that took case 4: 66 for thread 0 and 67 for each of the other three,
    // 267 in all. The fixture started the counter at 0, so a smaller value would mean that two
    // threads lost a pass.
    int passes = 0;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < roundCount; ++i) passes += (i + t) % 6 == 4 ? 1 : 0;
    EXPECT_EQ(gf_messageLineCopy().seconds, passes);
}

}  // namespace
