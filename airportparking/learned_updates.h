// The count of learned changes at the park airport since its file was read or last saved.
#pragma once

#include <cstdint>

// Worker thread only; the window shows a copy (mainWindow.learnedUpdates). Set to 0 when
// the park airport's file has been read, after each save and by the traffic reset.
inline std::int32_t LearnedUpdateCount = 0;

// One more learned change; the shown count follows and its band is repainted when it differs.
void gf_countLearnedUpdate();
