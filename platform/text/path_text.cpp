// Paths are native UTF-8 bytes here; their UTF-16 form is what the program sees.
#include "platform/text/path_text.h"

#include "platform/text/utf16.h"

namespace text {

std::wstring gf_pathToWide(const std::filesystem::path& path) { return gf_utf8ToWide(path.native()); }

std::filesystem::path gf_pathFromWide(std::wstring_view wide) { return std::filesystem::path(gf_wideToUtf8(wide)); }

}  // namespace text
