// Random choices that keep the traffic from looking mechanical: an index, an order and a small
// variation. Each thread draws from its own engine, so no lock is needed.
#pragma once

#include <cstdint>
#include <span>

// 0 when RANDOM is off or n < 2; otherwise uniform over 0 .. n-1.
std::uint64_t gf_randomIndex(std::uint64_t n);

// Uniformly random order; leaves the values alone while RANDOM is off.
void gf_shuffle(std::span<std::uint16_t> values);

// v plus or minus v * p / 100 (v itself when p <= 0); random whatever RANDOM says.
double gf_jitter(double v, double p);

// Restarts this thread's engine from a fixed seed, so a test's draws repeat.
void gf_seedRandom(std::uint32_t seed);
