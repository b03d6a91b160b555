// The half hours of one day in which something happened, and their two text forms.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

// Bit k is half-hour slot k (0 to 47) of a day.
using HalfHourSet = std::bitset<48>;

// "3:5" (a range) or "3,5,9" (a list). Never throws: a bad text is logged as one error line
// naming its first bad part; a bad range gives the empty set, a bad list part is skipped.
HalfHourSet gf_hours2bitset(std::string_view text);

// "3,4,5,20"; nothing for the empty set.
std::optional<std::string> gf_bitset2hours(const HalfHourSet& set);

// "3:5", or "47" for a single slot; nothing for the empty set or one that is not a single run.
std::optional<std::string> gf_bitset2range(const HalfHourSet& set);
