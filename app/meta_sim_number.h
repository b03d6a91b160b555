// The simulator number that the <meta> headers of the program's data files carry as "sim".
#pragma once

#include <atomic>
#include <cstdint>

// 3 once the controls have been set up for a run; 0 until then.
inline std::atomic<std::int32_t> metaSimNumber{0};

inline void gf_resetMetaSimNumber() { metaSimNumber.store(0); }
