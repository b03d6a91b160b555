// The traffic tick counter: 10 ms ticks since the run began. The worker advances it; the
// traffic reader reads it to time new points, hence atomic.
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<std::int32_t> g_trafficTick{0};

inline std::int32_t gf_trafficTickNow() { return g_trafficTick.load(std::memory_order_relaxed); }

// At the end of every tick; only the worker writes.
inline void gf_advanceTrafficTick() { g_trafficTick.fetch_add(1, std::memory_order_relaxed); }

// At the start of every run.
inline void gf_resetTrafficTick() { g_trafficTick.store(0, std::memory_order_relaxed); }
