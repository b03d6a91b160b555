// Lists filed under 16-bit ids: by key and model, and by model alone.
#include "aircraftdata/id_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<int> items(std::span<const int> list) { return {list.begin(), list.end()}; }

TEST(KeyModelLists, ListsFiledOutOfOrderAreFoundByKeyAndModel) {
    KeyModelLists<int> lists;
    for (const auto& [key, model, values] : {std::tuple{7, 3, std::vector{1, 2}}, std::tuple{2, 9, std::vector{3}},
                                             std::tuple{7, 1, std::vector{4}}, std::tuple{2, 4, std::vector<int>{}}}) {
        for (const int value : values) lists.append(value);
        lists.close(static_cast<std::uint16_t>(key), static_cast<std::uint16_t>(model));
    }
    lists.seal();
    EXPECT_THAT(items(lists.find(7, 3)), ElementsAre(1, 2));
    EXPECT_THAT(items(lists.find(2, 9)), ElementsAre(3));
    EXPECT_THAT(items(lists.find(7, 1)), ElementsAre(4));
    EXPECT_FALSE(lists.contains(2, 4));  // closed without items: nothing filed
    EXPECT_FALSE(lists.contains(7, 2));
    EXPECT_FALSE(lists.containsKey(3));
    EXPECT_FALSE(lists.containsKey(60000));  // beyond every key
    EXPECT_EQ(lists.keyCount(), 2u);
    std::vector<std::uint16_t> models;
    for (const auto& list : lists.listsOf(7)) models.push_back(list.model);
    EXPECT_THAT(models, ElementsAre(1, 3));  // ascending

    // A list reordered in place stays so.
    const std::span<int> mutableList = lists.find(7, 3);
    std::reverse(mutableList.begin(), mutableList.end());
    EXPECT_THAT(items(std::as_const(lists).find(7, 3)), ElementsAre(2, 1));
}

TEST(KeyModelLists, NothingFiledFindsNothing) {
    KeyModelLists<int> lists;
    lists.seal();
    EXPECT_TRUE(lists.empty());
    EXPECT_TRUE(lists.find(0, 0).empty());
    EXPECT_EQ(lists.keyCount(), 0u);
}

// Model 5 gets three runs that overlap and one that does not, model 2 two runs out of order
// that do not overlap, model 9 one run; the lists come out ordered either way.
TEST(ModelLists, EachModelsListIsOrderedFromItsRuns) {
    const std::vector<std::string> five1{"d", "f"}, five2{"b", "e"}, five3{"a", "c"}, five4{"x", "y"}, two1{"m", "n"},
        two2{"a", "b"}, nine{"k", "l"};
    using Run = std::pair<std::uint16_t, std::span<const std::string>>;
    ModelLists<std::string> lists;
    lists.assignRuns(std::vector<Run>{{5, five4}, {5, five1}, {2, two1}, {5, five2}, {9, nine}, {5, five3}, {2, two2}},
                     std::less<std::string>());
    EXPECT_THAT(lists.models(), ElementsAre(2, 5, 9));
    const auto texts = [&lists](std::uint16_t model) {
        const auto list = lists.find(model);
        return std::vector<std::string>(list.begin(), list.end());
    };
    EXPECT_THAT(texts(5), ElementsAre("a", "b", "c", "d", "e", "f", "x", "y"));
    EXPECT_THAT(texts(2), ElementsAre("a", "b", "m", "n"));
    EXPECT_THAT(texts(9), ElementsAre("k", "l"));
    EXPECT_THAT(texts(3), IsEmpty());
    EXPECT_THAT(texts(600), IsEmpty());
    EXPECT_EQ(lists.size(), 3u);
}

}  // namespace
