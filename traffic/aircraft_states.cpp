// Names of the flight and sim states for the log.
#include "traffic/aircraft_states.h"

#include "aircraftdata/aircraft_category.h"

#include <unordered_map>

// Maps each flight or sim state to its log name through a table built on the first call and kept
// for the rest of the run.
const std::string& gf_flightStateName(FlightState state) {
    using F = FlightState;
    static const std::unordered_map<FlightState, std::string> names{
        {F::pushing_back, "pushing_back"},
        {F::pushed_back, "pushed_back"},
        {F::taxi, "taxi"},
        {F::take_off, "take_off"},
        {F::flying, "flying"},
        {F::parking, "parking"},
        {F::parked, "parked"},
        {F::birth, "birth"},
    };
    // The returned reference points into the static table, so it stays valid after the call; a new
    // enumerator needs its own entry above, or its lookup throws.
    return gf_tableAt(names, state);
}

const std::string& gf_simStateName(SimState state) {
    using S = SimState;
    static const std::unordered_map<SimState, std::string> names{
        {S::buffer, "buffer"},
        {S::adding2sim, "adding2sim"},
        {S::active, "active"},
        {S::liveryrespawn, "liveryrespawn"},
        {S::removingfromsim, "removingfromsim"},
    };
    return gf_tableAt(names, state);
}
