// Live aircraft at stands, their static twins and the ghost list.
#pragma once

// Empties the list of secondary ("ghost") aircraft.
void gf_clearGhostList();
