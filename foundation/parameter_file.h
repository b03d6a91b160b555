// "parameters.xml": reading every stored setting at the start of a run, writing the whole file
// anew, and (as members of the setting classes) the single-setting saves. Each operation holds
// settingsMutex for its load-modify-save; the window controls it touches are updated only after
// the lock is released, because the window thread may be waiting for that lock. So none of
// them (nor a setting's save) is called by code that holds settingsMutex itself.
#pragma once

// Reads the whole file into the settings, adds the keys it lacks with their defaults and
// saves it back. True only when the file was missing or unusable and was created anew with
// the defaults.
bool gf_readParameters();

// Writes the file anew from the six stored lists: with the defaults when writeDefaults is set
// (PROGRAM_VERSION's default then becomes the running version), else with the current values.
// The values in memory are not changed. False when the file could not be saved (logged).
bool gf_writeParameters(bool writeDefaults);

// Rewrites the file from the settings in memory, which gives a file of the old layout its <root>
// element. Called by the single-setting saves, which hold settingsMutex.
void gf_placeRootLevel();

// Keeps the user's only copy of a damaged "parameters.xml" before anything writes defaults over
// it. A file that exists but does not load, or loads without a <parameters> element, is logged as
// "<path> failed to load (<reason>). Saved as 0.xml and removed." (an error line), copied to
// "parameters0.xml" (an older copy there is replaced) and removed, so that the next reading
// creates it anew. Nothing happens to a missing or usable file. False only when a damaged file
// could not be copied (logged): it is then the only copy, and the caller must not go on to
// replace it.
bool gf_setAsideDamagedParameterFile();

// A single save that fails is logged ("saving: {} failed") and owed: the next save that
// succeeds, single or whole, writes every stored value memory holds, and the next reading
// takes memory's values over the file's. This forgets such a debt, for gf_resetSettings, whose
// defaults replace the values it was owed for.
void gf_resetParameterFile();
