// Older generations of a file, named by inserting "0", "00" or "000" before the extension's dot.
#include "foundation/file_generations.h"

#include "foundation/log.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <system_error>

namespace {

// Position of the extension's dot. Only the file name counts: a dot in a folder name must
// not send the copy into another folder.
std::optional<std::size_t> lf_dotPosition(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::size_t slash = text.find_last_of('/');
    if (slash != std::string::npos && slash > dot) return std::nullopt;
    return dot;
}

std::filesystem::path lf_generation(const std::string& text, std::size_t dot, const char* zeros) {
    std::string target = text;
    target.insert(dot, zeros);
    return target;
}

// One copy step: nothing when the source is missing, false when the query or the copy failed.
bool lf_copyWhenPresent(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code error;
    const bool present = std::filesystem::exists(source, error);
    if (error) {
        gf_logError(fmt::format("exists({}): {}", source.string(), error.message()));
        return false;
    }
    if (!present) return true;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        gf_logError(fmt::format("copy {} -> {} failed: {}", source.string(), target.string(), error.message()));
        return false;
    }
    return true;
}

}  // namespace

bool gf_save1GenerationOf(const std::filesystem::path& path) {
    const std::string text = path.string();
    const auto dot = lf_dotPosition(text);
    if (!dot) {
        gf_logError(fmt::format("gf_save1GenerationOf: no dot in filename: {}", text));
        return false;
    }
    return lf_copyWhenPresent(path, lf_generation(text, *dot, "0"));
}

bool gf_saveUpto3GenerationsOf(const std::filesystem::path& path) {
    const std::string text = path.string();
    const auto dot = lf_dotPosition(text);
    if (!dot) {
        gf_logError(fmt::format("gf_saveUpto3GenerationsOf: no dot in filename: {}", text));
        return false;
    }
    const auto gen0 = lf_generation(text, *dot, "0");
    const auto gen00 = lf_generation(text, *dot, "00");
    const auto gen000 = lf_generation(text, *dot, "000");
    bool ok = lf_copyWhenPresent(gen00, gen000);
    ok = lf_copyWhenPresent(gen0, gen00) && ok;
    ok = lf_copyWhenPresent(path, gen0) && ok;
    return ok;
}
