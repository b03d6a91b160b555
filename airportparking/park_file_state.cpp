// Clearing the park airport file's state.
#include "airportparking/park_file_state.h"

void gf_resetParkFileState() {
    parkFileHeader = {};
    ParkFileHandmade = false;
    ParkQualityFactors = {0, 0};
    RtTrafficWeek = 0;
    ParkFileRead = false;
    ParkLearnedFileIncomplete = false;
    UnmatchedLearnedStands.reset();
}
