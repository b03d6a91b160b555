// The two process-wide pools of code texts: airline/operator codes and aircraft model codes,
// each mapping a text to a 16-bit id and back. Safe for concurrent use from every thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Ids are 16 bits, so a pool can hold ids 0 to 65535; id 0 is always the empty text.
inline constexpr std::size_t codePoolLimit = 65536;

// Model-code corrections: wrong code -> correct code.
using ModelFixes = std::map<std::string, std::string, std::less<>>;

// The id of the code; an unseen code is appended. A full pool refuses new codes: they get
// id 0 (the empty code) and the first refusal is logged.
std::uint16_t gf_internAirline(std::string_view code);

// As gf_internAirline; an unseen code is first mapped through the model fixes when they are
// active and its corrected code is in the pool already.
std::uint16_t gf_internModel(std::string_view code);

// The ids of the codes, interned in their order as one by one, under one lock: for the dbase
// reading, which interns whole sections.
std::vector<std::uint16_t> gf_internAirlines(std::span<const std::string_view> codes);
std::vector<std::uint16_t> gf_internModels(std::span<const std::string_view> codes);

// The code text of an id, the empty text when the id was never handed out. The text stays
// valid and in place for the rest of the process (pools only grow).
std::string_view gf_airlineCode(std::uint16_t id);
std::string_view gf_modelCode(std::uint16_t id);

// Number of texts in the pool, the empty text included.
std::size_t gf_airlineCount();
std::size_t gf_modelCount();

// The dbase reading switches the fixes on once its own model codes are interned, and hands
// over the fixes map when it has read it.
void gf_enableModelFixes();
void gf_setModelFixes(ModelFixes fixes);

// Back to the empty text alone, fixes off and empty. Pools survive a run's restart; this is
// for tests.
void gf_resetCodePools();
