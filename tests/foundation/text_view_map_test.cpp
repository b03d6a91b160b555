// The text-view map: entries found by content through growth, in the order they were made,
// one by one and many at once.
#include "foundation/text_view_map.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Texts that never move, as the map needs them.
struct Texts {
    std::deque<std::string> all;
    std::string_view add(std::string text) { return all.emplace_back(std::move(text)); }
};

TEST(TextViewMap, GrowsFromEmptyAndKeepsEveryEntryInItsOrder) {
    Texts texts;
    TextViewMap<int> map;
    EXPECT_FALSE(map.contains("PH-00001"));
    EXPECT_EQ(map.position("PH-00001"), 0u);
    // No room made: the probe array grows many times while filling.
    constexpr int count = 5000;
    for (int i = 0; i < count; ++i) {
        const auto [entry, isNew] = map.try_emplace(texts.add("PH-" + std::to_string(10000 + i)), i);
        ASSERT_TRUE(isNew);
        EXPECT_EQ(entry->second, i);
    }
    ASSERT_EQ(map.size(), static_cast<std::size_t>(count));
    int expected = 0;
    for (const auto& [key, value] : map) EXPECT_EQ(value, expected++) << key;
    for (int i = 0; i < count; i += 7) {
        const std::string key = "PH-" + std::to_string(10000 + i);  // equal content, other storage
        EXPECT_EQ(map.at(key), i);
        EXPECT_EQ(map.position(key), static_cast<std::size_t>(i));
    }
    EXPECT_FALSE(map.contains("PH-15000"));
    EXPECT_TRUE(map.find("PH-1000") == map.end());
    EXPECT_THROW((void)map.at("D-AIPA"), std::out_of_range);
}

TEST(TextViewMap, AnEqualKeyFindsTheFirstEntryAndLeavesItsValue) {
    Texts texts;
    TextViewMap<int> map;
    map.reserve(4);
    map.try_emplace(texts.add("KLM B738"), 1);
    const auto [entry, isNew] = map.try_emplace(texts.add("KLM B738"), 2);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(entry->second, 1);
    EXPECT_EQ(map.size(), 1u);
    // A hash made beforehand enters the same entry.
    const std::string_view other = texts.add("KLM B77W");
    map.prefetch(TextViewMap<int>::hash(other));
    EXPECT_TRUE(map.try_emplace(other, 3, TextViewMap<int>::hash(other)).second);
    EXPECT_EQ(map.at("KLM B77W"), 3);
}

// Keys of every length the hash reads differently (none, up to three, four to eight, longer),
// many of them differing only in one byte at either end or in the middle.
TEST(TextViewMap, KeysOfEveryLengthStayApart) {
    Texts texts;
    TextViewSet set;
    std::vector<std::string_view> keys;
    for (std::size_t length = 0; length <= 24; ++length) {
        for (char c : {'a', 'b', 'z'}) {
            std::string key(length, 'x');
            if (length == 0) {
                if (c != 'a') continue;
            } else {
                key[length / 2] = c;
            }
            keys.push_back(texts.add(key));
            if (length > 1) {
                key[0] = c;
                keys.push_back(texts.add(key));
                key[length - 1] = c;
                keys.push_back(texts.add(key));
            }
        }
    }
    std::size_t distinct = 0;
    for (const std::string_view key : keys) distinct += set.insert(key).second ? 1 : 0;
    EXPECT_EQ(set.size(), distinct);
    for (const std::string_view key : keys) {
        ASSERT_TRUE(set.contains(key)) << "'" << key << "'";
        EXPECT_EQ(set.find(key)->first, key);
    }
    EXPECT_FALSE(set.contains("xxxxxxxxxxxxxxxxxxxxxxxxx"));  // one longer than any
}

TEST(TextViewMap, ManyPositionsAtOnceAreThoseOneByOne) {
    Texts texts;
    TextViewSet set;
    std::vector<std::string_view> keys;
    for (int i = 0; i < 300; ++i) {
        keys.push_back(texts.add("Livery " + std::to_string(i) + " of a somewhat longer title"));
        if (i % 3 != 0) set.insert(keys.back());
    }
    std::vector<std::size_t> found(keys.size());
    set.positions(keys, found);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(found[i], set.position(keys[i])) << keys[i];
        EXPECT_EQ(found[i] == set.size(), i % 3 == 0) << keys[i];
    }

    const TextViewSet empty;
    std::vector<std::size_t> none(3, 7);
    empty.positions(std::span(keys).first(3), none);
    EXPECT_EQ(none, std::vector<std::size_t>(3, 0));
}

}  // namespace
