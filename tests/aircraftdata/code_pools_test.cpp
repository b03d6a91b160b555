// Airline and model code pools: stable ids and texts, concurrent interning, the id limit and
// the model fixes.
#include "aircraftdata/code_pools.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Interns code texts into the airline and model pools, which hand out 16-bit ids and give the text
// back for an id. PoolAccess bundles the functions of one pool, so the same checks can run over
// both. The pools are shared by the whole process and the ids depend on the order of interning, so
// the fixture resets them around each test. Further tests intern from many threads at once, fill a
// pool up to its limit, and switch on the fixes that only the model pool applies.
struct PoolAccess {
    const char* name;
    std::uint16_t (*intern)(std::string_view);
    std::string_view (*code)(std::uint16_t);
    std::size_t (*count)();
};

const PoolAccess pools[] = {
    {"airline", gf_internAirline, gf_airlineCode, gf_airlineCount},
    {"model", gf_internModel, gf_modelCode, gf_modelCount},
};

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count as well. An
    // empty part would match at every position.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class CodePoolsTest : public ::testing::Test {
protected:
    void SetUp() override { gf_resetCodePools(); }
    void TearDown() override {
        // A test stopped by a failed ASSERT never reaches its own closing of the log, so it is
        // closed here.
        gf_closeLog();
        gf_resetCodePools();
    }
};

TEST_F(CodePoolsTest, SameTextGivesSameIdAndEmptyTextIsZero) {
    for (const PoolAccess& pool : pools) {
        SCOPED_TRACE(pool.name);
        EXPECT_EQ(pool.intern(""), 0);
        const std::uint16_t first = pool.intern("B738");
        const std::uint16_t second = pool.intern("A320");
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        EXPECT_EQ(pool.intern("B738"), first);
        EXPECT_EQ(pool.code(first), "B738");
        EXPECT_EQ(pool.code(0), "");
        // Three entries for two codes: the empty text takes id 0 and is counted.
        EXPECT_EQ(pool.count(), 3u);
    }
}

TEST_F(CodePoolsTest, IdsNotHandedOutGiveTheEmptyText) {
    gf_internModel("B738");
    gf_internAirline("KLM");
    // Id 0 is the empty text and id 1 is B738, so 2 is the first id not handed out. Unknown ids
    // must give an empty text, not a read past the end.
    EXPECT_EQ(gf_modelCode(2), "");
    EXPECT_EQ(gf_modelCode(65535), "");
    EXPECT_EQ(gf_airlineCode(300), "");
}

TEST_F(CodePoolsTest, SixteenThreadsInterningGetOneIdPerTextAndTextsNeverMove) {
    constexpr int threadCount = 16;
    constexpr int codeCount = 3000;
    std::vector<std::string> codes;
    for (int i = 0; i < codeCount; ++i) codes.push_back("C" + std::to_string(i));

    // A text read before the pool grows must stay where it was.
    const std::uint16_t early = gf_internModel("EARLY");
    const std::string_view earlyView = gf_modelCode(early);

    // Sized before the threads start, so each thread writes only to its own row and nothing is
    // reallocated under another thread.
    std::vector<std::vector<std::uint16_t>> idsByThread(threadCount, std::vector<std::uint16_t>(codeCount));
    std::atomic<bool> readerSawWrongText{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            std::vector<int> order(codeCount);
            for (int i = 0; i < codeCount; ++i) order[i] = i;
            // Seeding with the thread number gives the threads different orders, so they race for
            // new codes, yet each order is the same in every run.
            std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            for (int i : order) {
                const std::uint16_t id = gf_internModel(codes[i]);
                idsByThread[t][i] = id;
                // Reads back while other threads are still adding codes, which tests lookups
                // during growth. The framework's checks stay outside the threads; a flag carries
                // the result.
                if (gf_modelCode(id) != codes[i]) readerSawWrongText = true;
                if (gf_modelCode(early) != "EARLY") readerSawWrongText = true;
            }
        });
    }
    // The ids are plain integers, so they may be compared only after all writers have finished.
    for (auto& thread : threads) thread.join();

    EXPECT_FALSE(readerSawWrongText);
    for (int t = 1; t < threadCount; ++t) EXPECT_EQ(idsByThread[t], idsByThread[0]) << "thread " << t;
    std::vector<std::uint16_t> sorted = idsByThread[0];
    std::sort(sorted.begin(), sorted.end());
    // Equal ids stand next to each other once sorted, so one pass finds two texts that share an
    // id.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two texts share an id";
    // The extra two are the empty text at id 0 and EARLY, 3002 entries in all.
    EXPECT_EQ(gf_modelCount(), static_cast<std::size_t>(codeCount) + 2);
    // Compares addresses, not texts: a view handed out earlier must still point at the pool's own
    // storage.
    EXPECT_EQ(gf_modelCode(early).data(), earlyView.data());
    EXPECT_EQ(earlyView, "EARLY");
}

// Found by the test framework through the namespace of PoolAccess, so it must stay in the same
// one. Without it a failing case would be printed as raw bytes.
void PrintTo(const PoolAccess& pool, std::ostream* out) { *out << pool.name; }

class FullCodePoolTest : public CodePoolsTest, public ::testing::WithParamInterface<PoolAccess> {};

TEST_P(FullCodePoolTest, RefusesNewCodesWithoutWrappingAndLogsOnce) {
    const PoolAccess& pool = GetParam();
    testing_support::TempFolder scratch;
    gf_openLogIn(scratch.path());
    // Starts at 1 because the empty text already holds id 0. The codes X1 to X65535 then get ids
    // equal to their numbers and fill the pool to 65536 entries.
    for (std::size_t i = 1; i < codePoolLimit; ++i) {
        ASSERT_EQ(pool.intern("X" + std::to_string(i)), i);
    }
    ASSERT_EQ(pool.count(), codePoolLimit);
    EXPECT_EQ(pool.code(65535), "X65535");

    // A refused code gets 0, the id of the empty text. The checks that follow show that ids 0 and
    // 1 still give their old texts, so nothing was overwritten.
    EXPECT_EQ(pool.intern("NEW1"), 0);
    EXPECT_EQ(pool.intern("NEW2"), 0);
    EXPECT_EQ(pool.count(), codePoolLimit);
    EXPECT_EQ(pool.code(0), "");
    EXPECT_EQ(pool.code(1), "X1");
    // Codes interned before the limit keep their ids.
    EXPECT_EQ(pool.intern("X1"), 1);
    EXPECT_EQ(pool.intern("X65535"), 65535);

    const std::string log = testing_support::closeAndReadLogBody(scratch.path());
    // Only the first refusal is logged; NEW2 is refused silently, so a full pool cannot flood the
    // log.
    EXPECT_EQ(countOf(log, std::string("==> ") + pool.name + " code pool is full (65536 codes): 'NEW1'"), 1u) << log;
    EXPECT_EQ(countOf(log, "NEW2"), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(Pools, FullCodePoolTest, ::testing::ValuesIn(pools),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodePoolsTest, ModelFixesMapUnseenCodesOntoKnownOnes) {
    gf_internModel("");
    const std::uint16_t b738 = gf_internModel("B738");
    gf_setModelFixes({{"B38M", "B738"}, {"ZZZZ", "NOTINPOOL"}});

    // Not applied until switched on.
    const std::uint16_t before = gf_internModel("B38M");
    EXPECT_NE(before, b738);
    EXPECT_EQ(gf_modelCode(before), "B38M");

    // Fixes apply only to codes the pool has not seen. B38M was interned above, so the pool must
    // be emptied before the mapping can show.
    gf_resetCodePools();
    gf_internModel("");
    const std::uint16_t known = gf_internModel("B738");
    gf_enableModelFixes();
    gf_setModelFixes({{"B38M", "B738"}, {"ZZZZ", "NOTINPOOL"}});
    const std::size_t countBefore = gf_modelCount();
    EXPECT_EQ(gf_internModel("B38M"), known);
    // A fixed code returns the id of its target and adds no entry of its own.
    EXPECT_EQ(gf_modelCount(), countBefore);

    const std::uint16_t uncovered = gf_internModel("A20N");
    // A new id equals the count before the call: with the empty text and B738 present, A20N gets
    // id 2.
    EXPECT_EQ(uncovered, countBefore);
    // A fix whose corrected code is not in the pool interns the code as it is.
    const std::uint16_t unfixed = gf_internModel("ZZZZ");
    EXPECT_EQ(gf_modelCode(unfixed), "ZZZZ");
    // The airline pool has no fixes.
    EXPECT_EQ(gf_airlineCode(gf_internAirline("B38M")), "B38M");
}

}  // namespace
