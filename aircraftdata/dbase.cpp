// The process-wide dbase tables.
#include "aircraftdata/dbase.h"

#include <utility>

namespace {

Dbase& lf_dbase() {
    static Dbase dbase;
    return dbase;
}

// Keys view the installed records' texts, so the index is made only once they are in place.
void lf_indexShortRegistrations(Dbase& dbase) {
    dbase.shortRegistrations.clear();
    std::size_t count = 0;
    for (const DbaseRecord& record : dbase.records) count += record.registration.size() <= 5 ? 1 : 0;
    dbase.shortRegistrations.reserve(count);
    for (std::size_t i = 0; i < dbase.records.size(); ++i) {
        const std::string& registration = dbase.records[i].registration;
        if (!registration.empty() && registration.size() <= 5)
            dbase.shortRegistrations.emplace(std::string_view(registration), i);
    }
}

}  // namespace

const Dbase& gf_dbase() { return lf_dbase(); }

Dbase& gf_mutableDbase() { return lf_dbase(); }

void gf_setDbase(Dbase dbase) {
    Dbase& installed = lf_dbase();
    installed = std::move(dbase);
    lf_indexShortRegistrations(installed);
}

void gf_resetDbase() { lf_dbase() = Dbase{}; }
