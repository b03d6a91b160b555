// Saving what the park airport learned (stand uses, grown stands, the user's per-airport
// settings) into its learned file, where the next read of the airport merges it in. Worker only.
#pragma once

// Writes the park airport's learned file from the stand table: a hand-made file whole, else every
// stand with learned uses or changes, and the learned stands the airport file no longer holds.
// The file lands where the reader looks for it, the older one kept as its "0" generation. No file
// is written when there is nothing to save. A failed save is an error line and keeps
// LearnedUpdateCount for the next try; a save, or nothing to save, sets it to 0. True when a
// file was written.
bool gf_saveParkAirportFile();
