// The stream of a live aircraft's timed points: a double-ended queue kept in one ring of
// storage that grows only when it is full, so a stream that takes points at its back and drops
// them at its front in step allocates nothing once it has found its size.
#pragma once

#include "realtraffic/position_record.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

class PointStream {
public:
    PointStream() = default;
    PointStream(std::initializer_list<PositionRecord> points) {
        for (const PositionRecord& point : points) push_back(point);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Index 0 is the front (oldest) point. Out of range throws std::out_of_range.
    PositionRecord& operator[](std::size_t index) { return ring_[slot(checked(index))]; }
    const PositionRecord& operator[](std::size_t index) const { return ring_[slot(checked(index))]; }
    PositionRecord& front() { return (*this)[0]; }
    const PositionRecord& front() const { return (*this)[0]; }
    PositionRecord& back() { return (*this)[size_ - 1]; }
    const PositionRecord& back() const { return (*this)[size_ - 1]; }

    void push_back(const PositionRecord& point) {
        growIfFull();
        ring_[slot(size_)] = point;
        ++size_;
    }
    void push_front(const PositionRecord& point) {
        growIfFull();
        head_ = head_ == 0 ? ring_.size() - 1 : head_ - 1;
        ring_[head_] = point;
        ++size_;
    }
    void pop_front() {
        checked(0);
        head_ = (head_ + 1) % ring_.size();
        --size_;
    }
    void pop_back() {
        checked(0);
        --size_;
    }
    void clear() { size_ = 0; }

    // Puts the point at the index; the points from there on move back by one.
    void insert(std::size_t index, const PositionRecord& point) {
        if (index > size_) throw std::out_of_range("PointStream::insert");
        push_back(point);
        for (std::size_t i = size_ - 1; i > index; --i) std::swap((*this)[i], (*this)[i - 1]);
    }
    // Drops the points [first, last); the later ones close the gap.
    void erase(std::size_t first, std::size_t last) {
        if (first > last || last > size_) throw std::out_of_range("PointStream::erase");
        const std::size_t count = last - first;
        for (std::size_t i = first; i + count < size_; ++i) (*this)[i] = (*this)[i + count];
        size_ -= count;
    }
    // Keeps the first `count` points.
    void truncate(std::size_t count) {
        if (count < size_) size_ = count;
    }

    template <typename Stream, typename Point>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PositionRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = Point*;
        using reference = Point&;

        Iterator() = default;
        Iterator(Stream* stream, std::size_t index) : stream_(stream), index_(index) {}
        reference operator*() const { return (*stream_)[index_]; }
        pointer operator->() const { return &(*stream_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

    private:
        Stream* stream_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<PointStream, PositionRecord>;
    using const_iterator = Iterator<const PointStream, const PositionRecord>;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    std::size_t checked(std::size_t index) const {
        if (index >= size_) throw std::out_of_range("PointStream: no point at this index");
        return index;
    }
    std::size_t slot(std::size_t index) const { return (head_ + index) % ring_.size(); }

    void growIfFull() {
        if (size_ < ring_.size()) return;
        std::vector<PositionRecord> larger(ring_.empty() ? initialCapacity : 2 * ring_.size());
        for (std::size_t i = 0; i < size_; ++i) larger[i] = ring_[slot(i)];
        ring_.swap(larger);
        head_ = 0;
    }

    static constexpr std::size_t initialCapacity = 8;
    std::vector<PositionRecord> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};
