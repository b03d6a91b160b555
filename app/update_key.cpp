// The update archives' public key in use.
#include "app/update_key.h"

#include <mutex>

namespace {

// Keeps the process-wide key behind one mutex; the getter returns a copy, so no caller sees a key
// that another thread has half replaced.
std::mutex keyMutex;
SigningPublicKey currentKey = defaultUpdatePublicKey;

}  // namespace

SigningPublicKey gf_updatePublicKey() {
    std::lock_guard lock(keyMutex);
    return currentKey;
}

void gf_setUpdatePublicKey(const SigningPublicKey& key) {
    std::lock_guard lock(keyMutex);
    currentKey = key;
}

void gf_resetUpdatePublicKey() { gf_setUpdatePublicKey(defaultUpdatePublicKey); }
