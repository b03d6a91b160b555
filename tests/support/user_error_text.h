// The text of the user error a call raises, for tests of the errors the user has to fix.
#pragma once

#include "foundation/user_error.h"

#include <functional>
#include <string>

namespace testing_support {

// "<code>: <message>" of the vel::UserErrorException that `run` raises; "no error" when it
// raises none.
inline std::string userErrorText(const std::function<void()>& run) {
    try {
        run();
    } catch (const vel::UserErrorException& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace testing_support
