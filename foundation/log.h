// "Log.txt": opening with saved generations, and the line kinds every thread writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Saves three older generations, truncates "Log.txt" in the current folder and writes the
// first line. Throws std::runtime_error "Failed to write file <path>" when it cannot open.
void gf_openLog();

// The same in the given folder (the program's folder is the current one). For tests.
void gf_openLogIn(const std::filesystem::path& folder);

// Closes the log; later writes are skipped. For the process end and for tests.
void gf_closeLog();

// Texts are UTF-8 and formatted by the caller before the log lock is taken.
void gf_logLine(std::string_view text);
void gf_logError(std::string_view text);  // "==> " + text, flushed at once
void gf_logLineFlush(std::string_view text);
void gf_logIndented(std::string_view text);  // ten blanks + text
void gf_logLineUnlessStopping(std::string_view text);
// Writes out what the stream holds, e.g. before a run ends.
void gf_flushLog();

// Builds a banner of asterisks with an optional title; writes nothing.
std::string gf_starBanner(std::int64_t countA, std::int64_t countB, bool leadingLineFeed, bool trailingLineFeed,
                          std::string_view title);
