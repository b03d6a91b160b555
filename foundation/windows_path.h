// Windows file-name rules for what the program takes from a Windows simulator's folders: names
// that match without regard to case, trailing dots and blanks that Windows drops ("model."
// names the folder "model"), "\" and "/" both separating, and "\" in stored path texts. Every
// such look-up goes through here; nothing else guesses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The name as Windows keeps it: without its trailing dots and blanks.
std::string_view gf_windowsName(std::string_view name);

// Whether Windows takes the two UTF-8 names for the same: ASCII letters and the other letters of
// the ANSI code page (Latin-1, Š, Œ, Ž, Ÿ) without regard to case, everything else byte for byte.
// Trailing dots and blanks count; callers compare gf_windowsName forms.
bool gf_sameFileName(std::string_view a, std::string_view b);

// The file or folder that `relative` names under `folder` by Windows rules: "\" and "/" separate,
// "." and empty parts are skipped, ".." steps up, each name loses its trailing dots and blanks,
// and a name without an exact match takes the folder entry that matches it without regard to case
// (the first in byte order when several do). Nothing when a part does not exist or a part before
// the last is no folder. Throws std::filesystem::filesystem_error when a folder on the way cannot
// be listed or a status fails for another reason than a missing path.
std::optional<std::filesystem::path> gf_findPathNoCase(const std::filesystem::path& folder, std::string_view relative);

// The path's text with every "/" written as "\", as the program stores path texts.
std::string gf_windowsPathText(const std::filesystem::path& path);
