// The announcement of a static-parking refresh in the message line.
#pragma once

#include <cstdint>

// Announces a static-parking refresh at the next multiple of 15 of the per-second pass count
// `secondCount`, and asks the worker for it.
void gf_announceStaticRefresh(std::int32_t secondCount);
