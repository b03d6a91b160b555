// Per-thread random engines and the random helpers.
#include "foundation/random.h"

#include "foundation/settings_catalogue.h"

#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <utility>

namespace {

// Four 32-bit words are mixed into the seed: one draw from the random device, both halves of the
// clock and the thread's hash. Threads that start together therefore still get different sequences
// if one source repeats.
std::mt19937 lf_seededEngine() {
    std::random_device device;
    const auto nanos = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    const auto threadHash = std::hash<std::thread::id>{}(std::this_thread::get_id());
    std::seed_seq seeds{static_cast<std::uint32_t>(device()), static_cast<std::uint32_t>(nanos),
                        static_cast<std::uint32_t>(nanos >> 32), static_cast<std::uint32_t>(threadHash)};
    return std::mt19937(seeds);
}

// Created on a thread's first draw and gone with the thread.
std::mt19937& lf_engine() {
    thread_local std::mt19937 g_randomEngine = lf_seededEngine();
    return g_randomEngine;
}

// Uniform over 0 .. bound; the standard distribution rejects the draws that would favour some values.
std::uint64_t lf_uniformUpTo(std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound)(lf_engine());
}

}  // namespace

std::uint64_t gf_randomIndex(std::uint64_t n) {
    // The n < 2 test also guards the subtraction below: with n = 0, n - 1 would wrap to the
    // largest 64-bit value.
    if (!settings::RANDOM.value.load() || n < 2) return 0;
    return lf_uniformUpTo(n - 1);
}

void gf_shuffle(std::span<std::uint16_t> values) {
    if (!settings::RANDOM.value.load() || values.size() < 2) return;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // j may equal i, which leaves the value in place; without that choice some orders could
        // never come up. Three values give 2 * 3 = 6 equally likely paths, one for each order.
        const auto j = static_cast<std::size_t>(lf_uniformUpTo(i));
        std::swap(values[i], values[j]);
    }
}

double gf_jitter(double v, double p) {
    if (p <= 0) return v;
    // The result is one of two values, with nothing between them: v = 200 and p = 10 give delta
    // 20, so 180 or 220.
    const double delta = v * p / 100.0;
    return (lf_engine()() & 1u) != 0 ? v - delta : v + delta;
}

void gf_seedRandom(std::uint32_t seed) { lf_engine().seed(seed); }
