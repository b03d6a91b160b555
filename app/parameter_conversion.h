// Bringing "parameters.xml" into the current layout.
#pragma once

// Rewrites "parameters.xml" from the settings in memory, which gives a file of the old layout
// its <root> element. Called by the single-setting saves, which hold settingsMutex.
void gf_placeRootLevel();
