// The stands of the park airport (StandTable), the lock under which other threads read them, and
// numbering a list of stands and finding which of them overlap.
#pragma once

#include "airportparking/stand.h"

#include <mutex>
#include <vector>

using StandList = std::vector<Stand>;

struct StandTable {
    // The worker changes the stands and holds the mutex while it replaces, clears or renumbers
    // them; any other thread holds it while it reads them. Reading a file never holds it: the
    // stands are read into a list of their own and swapped in.
    std::mutex mutex;
    StandList stands;  // in file order, numbered 1..n
};
inline StandTable standTable;

// Destroys every stand; the capacity stays.
void gf_clearStands();

// Puts a list that was read into the table's place; the old stands go with the list.
void gf_installStands(StandList& stands);

// Numbers the stands 1..n in list order.
void gf_numberStands(StandList& stands);

// For every pair of stands whose radii together exceed 1.1 times their distance, each lists
// the other's number in its overlaps (in list order). The stands must be numbered.
void gf_findOverlaps(StandList& stands);
