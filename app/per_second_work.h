// The work of a per-second pass of a running flight, the slower work it schedules by the pass
// count, and the re-read of the park airports the window asks for. Worker only: the traffic
// engine's lists are touched here, and the window's requests are taken here.
#pragma once

#include <cstdint>

// The per-second pass: the resumed flight, the message line's time-out, the counts and the week
// slot, the pass count, the hand-overs of the window and the simulator link, one twin check, the
// window's requests, the collision checks and the blocked callsign.
void gf_everySecond();

// What follows a per-second pass with count n: the 5-, 15- and 30-second work, or in the other
// seconds the park-airport step (16), the reader lamps (59) and the duplicate statics (61).
void gf_scheduledSecondWork(std::int32_t n);

// Every 30 passes: the raised matching depth, the automatic range, and each minute the static
// refresh countdown, the unmatched list (20 minutes) and the daily restart of the count.
void gf_every30Seconds(std::int32_t n);

// When the window asked for it and no parking calculation runs: re-reads the park airports,
// shows what that reports, and enables "Re-read" and the DESTINATION field again.
void gf_handleRereadRequest();
