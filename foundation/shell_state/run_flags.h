// The application shell's flags that other libraries read or set: what the command line, the
// start-up, the RealTraffic link and the controls decide for the process or the run.
#pragma once

#include <atomic>
#include <cstdint>

// "--production" / "/production": the run reads all its data, then the program ends on its own.
// Set by the entry point before the first run starts; false by default.
inline std::atomic<bool> productionMode{false};

// RealTraffic is installed on this PC: the readers listen on loopback only and the program
// serves RealTraffic's TCP connection. True at program start; each run's start-up sets it.
inline std::atomic<bool> realTrafficOnThisPc{true};

// Whether the program's clock follows RealTraffic's time stamps instead of the PC clock. Set by
// the TCP server while RealTraffic is connected through it; cleared between runs.
inline std::atomic<bool> useTrafficClock{false};

// Set until RealTraffic has first connected through the server in this run (the server clears
// it); while it is set, ticking a scan in the window restarts the run at once.
inline std::atomic<bool> firstContactPending{true};

// The simulator number that the <meta> headers of the program's data files carry as "sim": 3
// once the controls have been set up for a run; 0 until then.
inline std::atomic<std::int32_t> metaSimNumber{0};

// A static-parking calculation runs: set and cleared with the parking controls, read by the
// window's painting, the worker and the traffic engine.
inline std::atomic<bool> calculatingParking{false};

inline void gf_resetMetaSimNumber() { metaSimNumber.store(0); }
