// Lists filed under 16-bit ids, each kind in one block: by a livery key and a model id
// (KeyModelLists), or by a model id alone (ModelLists). Filled once at start-up, then read;
// a look-up is a step into an array by id and, under a key, a search among its few models.
// Filling allocates per table, not per list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

template <class T>
class KeyModelLists {
public:
    struct List {
        std::uint16_t key = 0;
        std::uint16_t model = 0;
        std::uint32_t first = 0;  // of its items
        std::uint32_t count = 0;
    };

    // Empty when nothing is filed under the pair; a filed list is never empty.
    std::span<const T> find(std::uint16_t key, std::uint16_t model) const {
        const List* list = listOf(key, model);
        return list == nullptr ? std::span<const T>() : itemsOf(*list);
    }
    // The same list, to be reordered in place.
    std::span<T> find(std::uint16_t key, std::uint16_t model) {
        const List* list = listOf(key, model);
        return list == nullptr ? std::span<T>() : std::span<T>(items_).subspan(list->first, list->count);
    }
    bool contains(std::uint16_t key, std::uint16_t model) const { return !find(key, model).empty(); }
    bool containsKey(std::uint16_t key) const { return !listsOf(key).empty(); }

    // The key's lists, ascending by model.
    std::span<const List> listsOf(std::uint16_t key) const {
        if (std::size_t{key} + 1 >= keyStarts_.size()) return {};
        return std::span<const List>(lists_).subspan(keyStarts_[key], keyStarts_[key + 1] - keyStarts_[key]);
    }
    // Every list, by key, then model.
    std::span<const List> lists() const { return lists_; }
    // The items of every list, in the order they were filed.
    std::span<const T> items() const { return items_; }
    std::span<const T> itemsOf(const List& list) const {
        return std::span<const T>(items_).subspan(list.first, list.count);
    }
    std::size_t keyCount() const { return keyCount_; }
    bool empty() const { return lists_.empty(); }

    // Filling: the items of one list after the other, each list closed under its pair (a pair
    // at most once), then sealed for the look-ups.
    void reserve(std::size_t items) { items_.reserve(items); }
    void append(const T& item) { items_.push_back(item); }
    // The items appended since the last close.
    std::span<T> openItems() { return std::span<T>(items_).subspan(closed_); }
    // Files those items under the pair; nothing when there are none.
    void close(std::uint16_t key, std::uint16_t model) {
        const auto end = static_cast<std::uint32_t>(items_.size());
        if (end == closed_) return;
        lists_.push_back({key, model, closed_, end - closed_});
        closed_ = end;
    }
    void seal() {
        const auto less = [](const List& a, const List& b) {
            return a.key != b.key ? a.key < b.key : a.model < b.model;
        };
        if (!std::is_sorted(lists_.begin(), lists_.end(), less)) std::sort(lists_.begin(), lists_.end(), less);
        const std::size_t keys = lists_.empty() ? 0 : std::size_t{lists_.back().key} + 1;
        keyStarts_.assign(keys + 1, 0);
        keyCount_ = 0;
        for (std::size_t i = 0; i < lists_.size(); ++i) {
            const std::uint16_t key = lists_[i].key;
            if (i == 0 || lists_[i - 1].key != key) ++keyCount_;
            ++keyStarts_[key + 1];
        }
        for (std::size_t key = 0; key < keys; ++key) keyStarts_[key + 1] += keyStarts_[key];
    }

private:
    const List* listOf(std::uint16_t key, std::uint16_t model) const {
        const std::span<const List> models = listsOf(key);
        const auto found = std::lower_bound(models.begin(), models.end(), model,
                                            [](const List& list, std::uint16_t wanted) { return list.model < wanted; });
        return found == models.end() || found->model != model ? nullptr : &*found;
    }

    std::vector<T> items_;
    std::vector<List> lists_;
    std::vector<std::uint32_t> keyStarts_;  // the key's lists are [keyStarts_[key], keyStarts_[key + 1])
    std::size_t keyCount_ = 0;
    std::uint32_t closed_ = 0;
};

template <class T>
class ModelLists {
public:
    // Empty when the model has no list.
    std::span<const T> find(std::uint16_t model) const {
        if (std::size_t{model} + 1 >= starts_.size()) return {};
        return std::span<const T>(items_).subspan(starts_[model], starts_[model + 1] - starts_[model]);
    }
    bool contains(std::uint16_t model) const { return !find(model).empty(); }
    // The models that have a list, ascending.
    const std::vector<std::uint16_t>& models() const { return models_; }
    std::size_t size() const { return models_.size(); }
    bool empty() const { return models_.empty(); }

    // Fills each model's list from ordered runs of items (each ordered by less) filed under
    // it, so that the list is ordered too. Runs that do not overlap (as titles of different
    // airlines mostly do not) are only put in the order of their first items; the items of
    // overlapping ones are merged.
    template <class Less>
    void assignRuns(const std::vector<std::pair<std::uint16_t, std::span<const T>>>& runs, Less less) {
        assignRuns(runs, less, [](const T& item) { return item; });
    }
    // The same with runs of other items, ordered by less, each made into an item by project.
    template <class U, class Less, class Project>
    void assignRuns(const std::vector<std::pair<std::uint16_t, std::span<const U>>>& runs, Less less, Project project) {
        std::uint16_t largest = 0;
        for (const auto& [model, run] : runs) largest = std::max(largest, model);
        const std::size_t modelCount = runs.empty() ? 0 : std::size_t{largest} + 1;
        starts_.assign(runs.empty() ? 0 : modelCount + 1, 0);
        std::vector<std::uint32_t> runStarts(modelCount + 1, 0);
        for (const auto& [model, run] : runs) {
            starts_[model + 1] += static_cast<std::uint32_t>(run.size());
            if (!run.empty()) ++runStarts[model + 1];
        }
        models_.clear();
        for (std::size_t model = 0; model < modelCount; ++model) {
            if (starts_[model + 1] != 0) models_.push_back(static_cast<std::uint16_t>(model));
            starts_[model + 1] += starts_[model];
            runStarts[model + 1] += runStarts[model];
        }
        // The runs grouped by model.
        std::vector<std::span<const U>> byModel(runStarts.empty() ? 0 : runStarts.back());
        std::vector<std::uint32_t> next(runStarts.begin(), runStarts.end() - (runStarts.empty() ? 0 : 1));
        for (const auto& [model, run] : runs)
            if (!run.empty()) byModel[next[model]++] = run;
        items_.resize(starts_.empty() ? 0 : starts_.back());
        std::vector<std::size_t> bounds;
        std::vector<U> list;
        std::vector<U> scratch;
        for (const std::uint16_t model : models_) {
            const auto first = byModel.begin() + runStarts[model];
            const auto last = byModel.begin() + runStarts[model + 1];
            std::sort(first, last, [&less](std::span<const U> a, std::span<const U> b) { return less(a[0], b[0]); });
            list.clear();
            bounds.assign(1, 0);
            bool overlap = false;
            for (auto run = first; run != last; ++run) {
                if (run != first && less((*run)[0], (*(run - 1))[(run - 1)->size() - 1])) overlap = true;
                list.insert(list.end(), run->begin(), run->end());
                bounds.push_back(list.size());
            }
            if (overlap) mergeRuns<U>(list, bounds, scratch, less);
            std::transform(list.begin(), list.end(), items_.begin() + starts_[model], project);
        }
    }

private:
    // Neighbouring runs of the list ([bounds[i], bounds[i + 1]), each ordered) merged pairwise
    // until one is left.
    template <class U, class Less>
    static void mergeRuns(std::vector<U>& list, std::vector<std::size_t>& bounds, std::vector<U>& scratch, Less less) {
        scratch.resize(list.size());
        while (bounds.size() > 2) {
            std::size_t kept = 1;
            for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
                const std::size_t end = r + 2 < bounds.size() ? bounds[r + 2] : bounds[r + 1];
                std::merge(list.begin() + bounds[r], list.begin() + bounds[r + 1], list.begin() + bounds[r + 1],
                           list.begin() + end, scratch.begin() + bounds[r], less);
                bounds[kept++] = end;
            }
            // Each round merges into the other buffer, so nothing is copied back.
            list.swap(scratch);
            bounds.resize(kept);
        }
    }

    std::vector<T> items_;
    std::vector<std::uint32_t> starts_;  // the model's items are [starts_[model], starts_[model + 1])
    std::vector<std::uint16_t> models_;
};
