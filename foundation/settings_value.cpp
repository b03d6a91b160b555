// The settings' text guard.
#include "foundation/settings_value.h"

std::recursive_mutex settingsMutex;

std::string GuardedText::load() const {
    std::lock_guard lock(settingsMutex);
    return text_;
}

// The text arrives by value, so any copying is done before the lock; only the move happens under
// it.
void GuardedText::store(std::string text) {
    std::lock_guard lock(settingsMutex);
    text_ = std::move(text);
}
