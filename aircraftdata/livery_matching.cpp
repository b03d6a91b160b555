// Livery matching: the steps and the look-ups behind them.
#include "aircraftdata/livery_matching.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/livery_index.h"
#include "aircraftdata/regcode_tables.h"
#include "aircraftdata/similar_models.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/settings_catalogue.h"

#include <fmt/format.h>

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Looks for a livery title by trying look-ups from the most specific to the most general and stops
// at the first title that is kept. The look-ups share ac.liveryTitle both as their result and as
// their sign of success: most helpers report a hit when it is not empty, so each step has to start
// with an empty title. A title the simulator could not create is therefore emptied before the next
// step runs. The live and the static entry points walk the same look-ups but differ in how they
// treat cargo and in what they record.
constexpr std::string_view genericAirline = "ZZZ";
constexpr std::string_view privateAirline = "PVT";
constexpr int specialPicks = 5;

// A word the liveries of an airline carry in their titles.
std::string_view lf_airlineName(std::string_view code) {
    // Part of a title is enough, as lf_liveryByAirlineName searches for the word inside it. A code
    // without an entry yields the text "not found", which is then searched for like a name and so
    // matches only a title that holds those words.
    static const std::unordered_map<std::string_view, std::string_view> names{
        {"AAL", "American"}, {"ACA", "Canada"},      {"AFR", "France"},   {"ASA", "Alaska"},
        {"ASH", "Mesa"},     {"AVA", "Avianca"},     {"BAW", "British"},  {"BOX", "Aerologic"},
        {"CAI", "Corendon"}, {"CFE", "Cityflyer"},   {"DAE", "DHL Aero"}, {"DAL", "Delta"},
        {"DHK", "DHL Air"},  {"EDV", "Endeavor"},    {"EZY", "easyjet"},  {"FDX", "FedEx"},
        {"FJO", "Flexjet"},  {"GJS", "GoJet"},       {"IBE", "Iberia"},   {"JIA", "PSA Airlines"},
        {"JZA", "Jazz"},     {"KLC", "Cityhopper"},  {"LRC", "Avianca"},  {"PDT", "Piedmont"},
        {"PRM", "Prime"},    {"QLK", "Quantaslink"}, {"QXE", "Horizon"},  {"RPA", "Republic"},
        {"RYR", "Ryanair"},  {"SWA", "Southwest"},   {"SKW", "SkyWest"},  {"UAL", "United"},
        {"UPS", "UPS"},      {"VJT", "VistaJet"},    {"WJA", "WestJet"},
    };
    const auto found = names.find(code);
    return found == names.end() ? std::string_view("not found") : found->second;
}

// Below 2 only the registration counts, 2 adds the aircraft's own identity, 3 the similar models,
// and exactly 4 the generic steps. Both entry points read it once at their start, so one match
// runs at one depth even if the setting changes meanwhile.
std::int32_t lf_depth() { return settings::MATCHING_DEPTH.value.load(); }

bool lf_isAirline(std::uint16_t airlineId, std::string_view code) { return gf_airlineCode(airlineId) == code; }

// Works on a copy and swaps only the airline. Model, operator and cargo flag stay, so the ordinary
// look-ups also serve generic liveries and still try the operator when there is one.
AircraftIdentity lf_generic(AircraftIdentity ids) {
    ids.airlineId = gf_internAirline(genericAirline);
    return ids;
}

// Empty when there is no list.
TitleViews lf_airlineModelTitles(std::size_t table, std::uint16_t key, std::uint16_t model) {
    return gf_liveryTables().AirlineModelTitles[table].find(key, model);
}

TitleViews lf_modelTitles(std::size_t table, std::uint16_t model) {
    return gf_liveryTables().ModelTitles[table].find(model);
}

// A random candidate that no special record names: up to five picks, then a random one of the
// candidates that are not special, or the last special pick when all of them are.
void lf_chooseTitle(AircraftPerformance& ac, TitleViews candidates) {
    // No candidates leaves the title as it was. Callers test the title for being empty, so this
    // reads as "nothing found" only if it was empty before.
    if (candidates.empty()) return;
    // Random picks spare a check of the whole list in the usual case. If half of the candidates
    // are special and picks are even, all five miss in only 1 of 32 cases.
    for (int pick = 0; pick < specialPicks; ++pick) {
        ac.liveryTitle = candidates[gf_randomIndex(candidates.size())];
        if (!gf_isSpecialLivery(ac.liveryTitle)) return;
    }
    // Reached only after five special picks in a row. The full pass settles whether an ordinary
    // title exists at all; if not, the fifth pick stays in place.
    std::vector<std::string_view> ordinary;
    for (const std::string_view title : candidates)
        if (!gf_isSpecialLivery(title)) ordinary.push_back(title);
    if (!ordinary.empty()) ac.liveryTitle = ordinary[gf_randomIndex(ordinary.size())];
}

// The titles whose own registration begins with the prefix, else with each of its similar
// prefixes in turn. Each title's registration is looked up once for all of them.
bool lf_chooseByPrefix(AircraftPerformance& ac, TitleViews titles, const std::string& prefix) {
    // Runs parallel to titles: entry i is the registration of title i, and empty when there is
    // none.
    std::vector<std::string_view> registrations(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) registrations[i] = gf_titleRegcode(titles[i]);
    // Gathers all titles that fit one prefix and lets lf_chooseTitle pick among them, so special
    // liveries are avoided here too. With "D-" wanted, a title registered "D-IXYZ" is a candidate
    // and "N123AB" is not.
    const auto chooseWith = [&](std::string_view wanted) {
        std::vector<std::string_view> matching;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            const std::string_view registration = registrations[i];
            // The first letter rules most of them out without a call.
            if (registration.empty()) continue;
            // The test for an empty prefix comes first because front() may not be called on an
            // empty view; an empty prefix accepts every title that has a registration.
            if (wanted.empty() || (registration.front() == wanted.front() && registration.starts_with(wanted)))
                matching.push_back(titles[i]);
        }
        lf_chooseTitle(ac, matching);
        return !ac.liveryTitle.empty();
    };
    if (chooseWith(prefix)) return true;
    // Similar prefixes are tried one at a time and only after the exact one gave nothing, so a
    // title of the exact prefix wins whenever there is one.
    for (const std::string& alternative : gf_similarPrefixes(prefix))
        if (chooseWith(alternative)) return true;
    return false;
}

// Success is read from the title, not from the list, so this must be entered with an empty title.
bool lf_liveryFromIndex(AircraftPerformance& ac, std::size_t table, std::uint16_t key, std::uint16_t model) {
    lf_chooseTitle(ac, lf_airlineModelTitles(table, key, model));
    return !ac.liveryTitle.empty();
}

// The first title of the key's liveries of the model that names the airline of the code.
bool lf_liveryByAirlineName(AircraftPerformance& ac, std::size_t table, std::uint16_t key, std::uint16_t model,
                            std::string_view code) {
    const TitleViews titles = lf_airlineModelTitles(table, key, model);
    if (titles.empty()) return !ac.liveryTitle.empty();
    const std::string_view name = lf_airlineName(code);
    for (const std::string_view title : titles) {
        if (title.find(name) != std::string_view::npos) {
            // Taken without the check for special liveries that lf_chooseTitle makes: the first
            // title with the name wins, and the result does not vary between calls.
            ac.liveryTitle = title;
            break;
        }
    }
    return !ac.liveryTitle.empty();
}

// Private aircraft: the liveries whose own registration shares the aircraft's prefix.
bool lf_liveryByRegPrefix(AircraftPerformance& ac, std::size_t table, std::uint16_t airline, std::uint16_t model) {
    // An aircraft without a registration has no prefix. The caller then goes on to a random livery
    // of the airline.
    const std::optional<std::string> prefix = gf_registrationPrefix(ac.identity.registration);
    if (!prefix) return false;
    const TitleViews titles = lf_airlineModelTitles(table, airline, model);
    if (titles.empty()) return false;
    return lf_chooseByPrefix(ac, titles, *prefix);
}

bool lf_liveryByAirlineModel(AircraftPerformance& ac, const AircraftIdentity& ids, std::size_t table) {
    // With an operator the order runs from the key of the whole identity to single codes. For
    // airline AAL and operator RPA, the second look-up searches RPA's liveries for "American", the
    // third searches AAL's for "Republic", and the fourth takes any of RPA's. The airline alone
    // comes last, below.
    if (ids.operatorId != 0) {
        if (lf_liveryFromIndex(ac, table, gf_liveryKey(ids), ids.modelId)) return true;
        if (lf_liveryByAirlineName(ac, table, ids.operatorId, ids.modelId, gf_airlineCode(ids.airlineId))) return true;
        if (lf_liveryByAirlineName(ac, table, ids.airlineId, ids.modelId, gf_airlineCode(ids.operatorId))) return true;
        if (lf_liveryFromIndex(ac, table, ids.operatorId, ids.modelId)) return true;
    } else if (lf_isAirline(ids.airlineId, privateAirline)) {
        if (lf_liveryByRegPrefix(ac, table, ids.airlineId, ids.modelId)) return true;
    }
    return lf_liveryFromIndex(ac, table, ids.airlineId, ids.modelId);
}

// A cargo aircraft may wear a passenger livery; a passenger aircraft never a cargo one.
bool lf_liveryByIdentity(AircraftPerformance& ac, const AircraftIdentity& ids) {
    // The cargo table goes through all airline look-ups before the passenger table is opened, so a
    // cargo livery of the airline alone beats a passenger livery that fits airline and operator.
    if (ids.cargo != 0 && lf_liveryByAirlineModel(ac, ids, cargoTable)) return true;
    return lf_liveryByAirlineModel(ac, ids, passengerTable);
}

// Step 3: the airline's livery of a similar model of the aircraft's own category.
bool lf_liveryBySimilarModel(AircraftPerformance& ac, const AircraftIdentity& ids) {
    const std::span<std::uint16_t> similar =
        gf_similarModels().byAirline.find(ids.operatorId != 0 ? ids.operatorId : ids.airlineId, ids.modelId);
    if (similar.empty()) return false;
    // The span refers to the stored list, so the shuffle reorders that list itself. This makes the
    // choice of model vary from aircraft to aircraft.
    gf_shuffle(similar);
    for (const std::uint16_t model : similar) {
        if (gf_modelCategory(model) != ac.category) continue;
        // Only the model changes; airline, operator and cargo flag go on into the look-up.
        AircraftIdentity other = ids;
        other.modelId = model;
        // Both tables are tried for one model before the next, so a cargo aircraft takes a
        // passenger livery of the first model rather than a cargo livery of the second.
        if (lf_liveryByAirlineModel(ac, other, ids.cargo != 0 ? cargoTable : passengerTable)) return true;
        if (ids.cargo != 0 && lf_liveryByAirlineModel(ac, other, passengerTable)) return true;
    }
    return false;
}

// Steps 5 and 6: a livery of the model by the aircraft's registration prefix, else any.
bool lf_genericLiveryForModel(AircraftPerformance& ac, std::uint16_t model) {
    const std::optional<std::string> prefix = gf_registrationPrefix(ac.identity.registration);
    // Without a registration there is no prefix, and the model gives nothing even if it has
    // titles.
    if (!prefix) return false;
    // One table only: a cargo aircraft does not fall back to passenger titles here as it does in
    // lf_liveryByIdentity.
    const TitleViews titles = lf_modelTitles(ac.identity.ids.cargo != 0 ? cargoTable : passengerTable, model);
    if (titles.empty()) return false;
    if (lf_chooseByPrefix(ac, titles, *prefix)) return true;
    lf_chooseTitle(ac, titles);
    return !ac.liveryTitle.empty();
}

// Only small aircraft may wear another model's livery or be told apart by registration.
bool lf_takesModelGenerics(AircraftCategory category) {
    return category == AircraftCategory::Light || category == AircraftCategory::Buzjets ||
           category == AircraftCategory::Rotorcraft;
}

// The models whose liveries step 6 may borrow: the known similar ones in a new random order, else
// one random model of the aircraft's category. The result is a copy, while the shuffle also
// changes the stored list.
std::vector<std::uint16_t> lf_genericModels(const AircraftPerformance& ac) {
    auto& byModel = gf_similarModels().byModel;
    if (const auto found = byModel.find(ac.identity.ids.modelId); found != byModel.end()) {
        gf_shuffle(found->second);
        return found->second;
    }
    std::uint16_t model = 0;
    if (ac.category == AircraftCategory::Light) model = gf_randomLightModel();
    if (ac.category == AircraftCategory::Buzjets) model = gf_randomBizjetModel();
    if (ac.category == AircraftCategory::Rotorcraft) model = gf_randomRotorcraftModel();
    // Model 0 means that no model was picked, and the empty result ends step 6 without a look-up.
    if (model == 0) return {};
    return {model};
}

// Steps 4 to 6; the step of the title found.
std::optional<std::size_t> lf_genericLivery(AircraftPerformance& ac, bool cargoOverride) {
    // The helpers below would take a title that is already there for their own find.
    if (!ac.liveryTitle.empty()) return std::nullopt;
    AircraftIdentity generic = lf_generic(ac.identity.ids);
    // Either flag is enough: a passenger aircraft on a cargo stand looks for a generic cargo
    // livery first, and a cargo aircraft stays cargo on any stand.
    generic.cargo = ac.identity.ids.cargo != 0 || cargoOverride ? 1 : 0;
    if (lf_liveryByIdentity(ac, generic)) return 4;
    // All other categories end with step 4.
    if (!lf_takesModelGenerics(ac.category)) return std::nullopt;
    if (lf_genericLiveryForModel(ac, ac.identity.ids.modelId)) return 5;
    for (const std::uint16_t model : lf_genericModels(ac))
        if (lf_genericLiveryForModel(ac, model)) return 6;
    return std::nullopt;
}

void lf_logStep(const AircraftPerformance& ac, std::string_view step) {
    gf_logLine(fmt::format("          {} ={}= {}", flightIdentityText(ac.identity), step, ac.liveryTitle));
}

// The gate every live title passes. A rejected title is emptied, so the caller can go straight on
// to its next step; counting and logging happen only after acceptance.
bool lf_acceptLivery(AircraftPerformance& ac, std::size_t step) {
    if (gf_liveryFailed(ac.liveryTitle)) {
        ac.liveryTitle = {};
        return false;
    }
    gf_countMatch(step);
    lf_logStep(ac, std::to_string(step));
    ac.liveryFlag = ac.liveryTitle.find("FSLTL_") != std::string_view::npos ? 1 : 0;
    return true;
}

// Steps 0 and 1: the title of the registration, or empty; the step it gives.
std::optional<std::size_t> lf_liveryByRegcode(AircraftPerformance& ac) {
    const std::string& registration = ac.identity.registration;
    if (registration.empty()) return std::nullopt;
    const std::optional<std::string_view> title = gf_regcodeTitle(registration);
    // Assigned even when nothing was found, which empties a leftover title before the later steps.
    ac.liveryTitle = title.value_or(std::string_view());
    if (!title) return std::nullopt;
    return gf_regcodeTables().UniqueRegcodes.contains(registration) ? 0 : 1;
}

// A title that failed to be created is dropped, and the caller goes on with the next step.
bool lf_keepStatic(AircraftPerformance& ac, bool found) {
    if (!found) return false;
    if (!gf_liveryFailed(ac.liveryTitle)) return true;
    ac.liveryTitle = {};
    return false;
}

// Always returns false, so that callers can log and leave in one statement.
bool lf_noStaticMatch(const AircraftPerformance& ac, std::string_view standName) {
    gf_logLine(fmt::format("{:8}: {} no livery match ...", standName, registrationIdentityText(ac.identity)));
    return false;
}

}  // namespace

std::optional<std::string> gf_registrationPrefix(std::string_view registration) {
    if (registration.empty()) return std::nullopt;
    const std::size_t hyphen = registration.find('-');
    if (hyphen != std::string_view::npos && hyphen >= 1) return std::string(registration.substr(0, hyphen + 1));
    return std::string(registration.substr(0, 1));
}

std::optional<std::string_view> gf_regcodeTitle(std::string_view registration) {
    const auto& titles = gf_regcodeTables().RegcodeTitles;
    const auto found = titles.find(registration);
    if (found == titles.end()) return std::nullopt;
    return found->second;
}

// The steps do not run in number order: a private aircraft tries the generic liveries (4) before
// its own identity (2). Each line pairs a look-up with its acceptance, so a title that was found
// but rejected falls through to the next line like a miss.
void gf_matchLivery(AircraftPerformance& ac) {
    const std::int32_t depth = lf_depth();
    const AircraftIdentity& ids = ac.identity.ids;
    if (const auto step = lf_liveryByRegcode(ac); step && lf_acceptLivery(ac, *step)) return;
    if (depth < 2) return;
    if (lf_isAirline(ids.airlineId, privateAirline) && lf_liveryByIdentity(ac, lf_generic(ids)) &&
        lf_acceptLivery(ac, 4))
        return;
    if (lf_liveryByIdentity(ac, ids) && lf_acceptLivery(ac, 2)) return;
    if (depth < 3) return;
    if (lf_liveryBySimilarModel(ac, ids) && lf_acceptLivery(ac, 3)) return;
    if (depth != 4) return;
    // Nothing follows, so the result of the acceptance is not needed; a rejected title has already
    // been emptied.
    if (const auto step = lf_genericLivery(ac, false)) lf_acceptLivery(ac, *step);
}

bool gf_matchLiveryStatic(AircraftPerformance& ac, std::string_view standName, bool standCargo) {
    const std::int32_t depth = lf_depth();
    const AircraftIdentity& ids = ac.identity.ids;
    if (!ac.liveryTitle.empty()) {
        // The "s" in place of a number marks a title the aircraft already had; it is not checked
        // again for failure.
        lf_logStep(ac, "s");
        return true;
    }
    // lf_keepStatic returns true only when a step was found, which is what makes reading *step
    // below valid.
    if (const auto step = lf_liveryByRegcode(ac); lf_keepStatic(ac, step.has_value())) {
        lf_logStep(ac, std::to_string(*step));
        return true;
    }
    if (depth < 2) return lf_noStaticMatch(ac, standName);
    if (lf_isAirline(ids.airlineId, privateAirline)) {
        AircraftIdentity generic = lf_generic(ids);
        // For a private aircraft the stand's flag replaces the aircraft's own here, while
        // lf_genericLivery below combines the two.
        generic.cargo = standCargo ? 1 : 0;
        if (lf_keepStatic(ac, lf_liveryByIdentity(ac, generic))) {
            lf_logStep(ac, "4");
            return true;
        }
    }
    if (lf_keepStatic(ac, lf_liveryByIdentity(ac, ids))) {
        lf_logStep(ac, "2");
        return true;
    }
    if (depth >= 3 && lf_keepStatic(ac, lf_liveryBySimilarModel(ac, ids))) {
        lf_logStep(ac, "3");
        return true;
    }
    if (depth == 4) {
        const auto step = lf_genericLivery(ac, standCargo);
        if (lf_keepStatic(ac, step.has_value())) {
            lf_logStep(ac, std::to_string(*step));
            return true;
        }
    }
    return lf_noStaticMatch(ac, standName);
}
