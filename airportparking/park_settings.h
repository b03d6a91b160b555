// The per-airport settings: the user's own values kept while an airport's values replace them,
// the values a learned file brings, and the defaults an airport without one gets.
#pragma once

#include "airportparking/quality_factors.h"
#include "foundation/fixed_code.h"

#include <pugixml.hpp>

#include <cstdint>

struct ParkSettingValues {
    std::int32_t maxLiveSel = 0;
    std::int32_t maxFit = 0;
    std::int32_t range = 0;
    std::int32_t parkingPercentage = 0;
    bool autoRange = false;
    bool initialLoadOnly = false;
    bool parkSoft = false;
    bool week = false;
    friend bool operator==(const ParkSettingValues&, const ParkSettingValues&) = default;
};

// The user's own values, taken before a park airport's file is read. Worker thread only.
inline ParkSettingValues UserParkSettings;

// The current values of the eight per-airport settings.
ParkSettingValues gf_currentParkSettings();
void gf_keepUserParkSettings();

// Puts back each of the user's values that differs from the current one (numbers clamped to
// their ranges), saves it to the parameter file and shows it in its control.
void gf_restoreUserParkSettings();

// Takes the per-airport settings a learned file carries, each logged; none is saved.
void gf_takeLearnedParkSettings(const pugi::xml_node& document);

// For an airport without a learned file: soft and week entries follow the quality factors, the
// parking percentage the airport's stand count in the airports database. None is saved.
void gf_takeDefaultParkSettings(const QualityFactors& factors, const FixedCode<4>& icao);
