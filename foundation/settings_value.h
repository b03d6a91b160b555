// How a setting's current value is held so that every thread may read it while the window thread
// and the worker write it: switches and numbers as relaxed atomics, texts under settingsMutex.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

// Guards every text value and every load-modify-save of the parameter file. Recursive because a
// save can turn into a full rewrite that takes it again. Only the log's mutex may be taken inside.
extern std::recursive_mutex settingsMutex;

// A switch or number: loads and stores need no ordering against other data.
template <typename T>
class AtomicValue {
public:
    explicit AtomicValue(T initial) : value_(initial) {}
    AtomicValue(const AtomicValue&) = delete;
    AtomicValue& operator=(const AtomicValue&) = delete;

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T v) { value_.store(v, std::memory_order_relaxed); }
    operator T() const { return load(); }
    AtomicValue& operator=(T v) {
        store(v);
        return *this;
    }

private:
    std::atomic<T> value_;
};

// A text: readers get a copy taken under settingsMutex.
class GuardedText {
public:
    explicit GuardedText(std::string initial) : text_(std::move(initial)) {}
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    std::string load() const;
    void store(std::string text);
    operator std::string() const { return load(); }
    GuardedText& operator=(std::string text) {
        store(std::move(text));
        return *this;
    }

private:
    std::string text_;
};
