// Livery matching: the cache of matched titles and what is logged about the matching.
#pragma once

// Forgets the title last matched per live aircraft.
void gf_clearLiveryCache();
// Writes the run's matching counts to the log.
void gf_logLiveryMatchingSummary();
// Writes the aircraft for which no livery was found to the log.
void gf_logNoMatchList();
