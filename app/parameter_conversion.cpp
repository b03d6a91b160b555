// The conversion of "parameters.xml" to the current layout.
#include "app/parameter_conversion.h"

#include "foundation/log.h"
#include "foundation/parameter_file.h"

void gf_placeRootLevel() {
    gf_logLine("\nPlacing a root level around a new parameters.xml to make it 100% xml compliance\n");
    // The new file replaces the old one in a single rename, so the old one is not removed first:
    // a failed write then leaves the user's settings in place.
    gf_writeParameters(false);
}
