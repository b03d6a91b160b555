// The user-error exception's text.
#include "foundation/user_error.h"

namespace vel {

namespace {
// Builds the whole text before the base class is constructed, because std::runtime_error takes its
// text only through its constructor.
std::string lf_text(int code, std::string_view message) {
    if (code == user_error::messageOnly) return std::string(message);
    return fmt::format("{}: {}", code, message);
}
}  // namespace

UserErrorException::UserErrorException(int code, std::string_view message)
    : std::runtime_error(lf_text(code, message)) {}

}  // namespace vel
