// A hash map from text views to small values, for tables of tens of thousands of texts that are
// filled once and then read. The entries lie in one array in the order they were made; the
// probe array holds four bytes per slot (the entry's number and eight bits of its hash), small
// enough to stay in the processor's cache while a table is filled, and a probe that meets
// another key rarely touches its entry. Filling allocates nothing per entry. The map does not
// own its texts: they must outlive it and never move. No erasing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

template <class V>
class TextViewMap {
public:
    struct value_type {
        std::string_view first;  // the key
        [[no_unique_address]] V second;
    };
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Room for count entries before the probe array grows; maxLoad is its largest fill.
    void reserve(std::size_t count, double maxLoad = defaultMaxLoad) {
        maxLoad_ = maxLoad;
        entries_.reserve(count);
        limit_ = capacityOf(slots_.size());
        if (limit_ < count) rehash(slotsFor(count));
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // In the order the entries were made.
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    iterator find(std::string_view key) { return entries_.begin() + positionOf(key); }
    const_iterator find(std::string_view key) const { return entries_.begin() + positionOf(key); }
    bool contains(std::string_view key) const { return positionOf(key) != entries_.size(); }
    // The number of the key's entry in the order of making; size() when it has none.
    std::size_t position(std::string_view key) const { return positionOf(key); }
    // position() of many keys at once: each key's slot, entry and text are fetched from memory
    // a few keys ahead of its look-up, so that the look-ups do not wait on memory one by one.
    void positions(std::span<const std::string_view> keys, std::span<std::size_t> found) const {
        const std::size_t count = keys.size();
        if (slots_.empty()) {
            std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), entries_.size());
            return;
        }
        constexpr std::size_t ahead = 8;  // keys between the stages
        std::vector<std::uint32_t> hashes(count);
        const auto firstProbe = [this, &hashes](std::size_t key) { return slots_[hashes[key] & mask_]; };
        for (std::size_t step = 0; step < count + 3 * ahead; ++step) {
            if (step < count) {
                hashes[step] = hashOf(keys[step]);
                __builtin_prefetch(&slots_[hashes[step] & mask_]);
            }
            if (step >= ahead && step - ahead < count)
                if (const std::uint32_t probe = firstProbe(step - ahead); probe != 0)
                    __builtin_prefetch(&entries_[(probe & numberMask) - 1]);
            if (step >= 2 * ahead && step - 2 * ahead < count) {
                const std::size_t key = step - 2 * ahead;
                if (const std::uint32_t probe = firstProbe(key);
                    probe != 0 && (probe & ~numberMask) == tagOf(hashes[key]))
                    __builtin_prefetch(entries_[(probe & numberMask) - 1].first.data());
            }
            if (step >= 3 * ahead && step - 3 * ahead < count) {
                const std::size_t key = step - 3 * ahead;
                found[key] = positionOf(keys[key], hashes[key]);
            }
        }
    }
    // Throws std::out_of_range for a key that has no entry.
    const V& at(std::string_view key) const {
        const std::size_t position = positionOf(key);
        if (position == entries_.size()) throw std::out_of_range("TextViewMap::at");
        return entries_[position].second;
    }

    // The entry of the key, made with the value when there was none (true). Throws
    // std::length_error beyond 16,777,214 entries.
    std::pair<iterator, bool> try_emplace(std::string_view key, const V& value) {
        return try_emplace(key, value, hashOf(key));
    }
    std::pair<iterator, bool> insert(std::string_view key) { return try_emplace(key, V{}); }

    // For a loop that fills the map: each key's hash made beforehand (hash()), and its first
    // slot fetched from memory (prefetch()) a few keys before try_emplace() with that hash.
    static std::uint32_t hash(std::string_view key) { return hashOf(key); }
    void prefetch(std::uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
    }
    std::pair<iterator, bool> try_emplace(std::string_view key, const V& value, std::uint32_t hash) {
        if (entries_.size() >= limit_) grow();
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const std::uint32_t probe = slots_[slot];
            if (probe == 0) {
                if (entries_.size() >= maxEntries) throw std::length_error("TextViewMap: too many entries");
                entries_.push_back({key, value});
                slots_[slot] = tag | static_cast<std::uint32_t>(entries_.size());
                return {entries_.end() - 1, true};
            }
            if ((probe & ~numberMask) == tag && entries_[(probe & numberMask) - 1].first == key)
                return {entries_.begin() + ((probe & numberMask) - 1), false};
        }
    }

private:
    static constexpr double defaultMaxLoad = 0.75;
    // A slot: the entry's number + 1 in the low 24 bits (0 while free), the hash's top 8 bits above.
    static constexpr std::uint32_t numberMask = 0x00ffffff;
    static constexpr std::size_t maxEntries = numberMask - 1;

    // Eight bytes at a time, each step a multiply and a shift, with a final mix: the keys are
    // registrations and titles, short texts that often differ only in a digit or two.
    static std::uint32_t hashOf(std::string_view key) {
        constexpr std::uint64_t multiplier = 0xbf58476d1ce4e5b9u;
        const char* next = key.data();
        std::size_t left = key.size();
        std::uint64_t hash = 0x9e3779b97f4a7c15u ^ (std::uint64_t{left} << 32);
        const auto step = [&hash](std::uint64_t word) {
            hash = (hash ^ word) * multiplier;
            hash ^= hash >> 31;
        };
        const auto load = [](const char* from, std::size_t bytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, from, bytes);
            return word;
        };
        for (; left > 8; left -= 8, next += 8) step(load(next, 8));
        // The last word: overlapping the one before when the key is that long, else pieced
        // together from loads that may overlap each other.
        if (key.size() >= 8)
            step(load(key.data() + key.size() - 8, 8));
        else if (left >= 4)
            step(load(next, 4) | load(next + left - 4, 4) << 32);
        else if (left != 0)
            step(std::uint64_t{static_cast<unsigned char>(next[0])} |
                 std::uint64_t{static_cast<unsigned char>(next[left / 2])} << 8 |
                 std::uint64_t{static_cast<unsigned char>(next[left - 1])} << 16);
        hash ^= hash >> 29;
        hash *= 0x94d049bb133111ebu;
        hash ^= hash >> 32;
        return static_cast<std::uint32_t>(hash);
    }
    static std::uint32_t tagOf(std::uint32_t hash) { return hash & ~numberMask; }

    std::size_t capacityOf(std::size_t slots) const { return static_cast<std::size_t>(slots * maxLoad_); }
    std::size_t slotsFor(std::size_t count) const {
        std::size_t slots = 16;
        while (capacityOf(slots) < count) slots *= 2;
        return slots;
    }

    // The entry's number, or size() when the key has none.
    std::size_t positionOf(std::string_view key) const {
        return slots_.empty() ? entries_.size() : positionOf(key, hashOf(key));
    }
    std::size_t positionOf(std::string_view key, std::uint32_t hash) const {
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const std::uint32_t probe = slots_[slot];
            if (probe == 0) return entries_.size();
            if ((probe & ~numberMask) == tag && entries_[(probe & numberMask) - 1].first == key)
                return (probe & numberMask) - 1;
        }
    }

    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }
    void rehash(std::size_t slotCount) {
        slots_.assign(slotCount, 0);
        mask_ = slotCount - 1;
        limit_ = capacityOf(slotCount);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::uint32_t hash = hashOf(entries_[i].first);
            std::size_t slot = hash & mask_;
            while (slots_[slot] != 0) slot = (slot + 1) & mask_;
            slots_[slot] = tagOf(hash) | static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<value_type> entries_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
    std::size_t limit_ = 0;  // the entries the probe array takes before it grows
    double maxLoad_ = defaultMaxLoad;
};

// A set of text views: the map without values.
struct NoValue {};
using TextViewSet = TextViewMap<NoValue>;
