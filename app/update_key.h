// The public key that update archives are checked with: the program's own unless overridden.
#pragma once

#include "foundation/file_signature.h"

// The maker signs "latest_version.zip" with the secret half of this key (tarnwick-datakit sign);
// the secret half is the maker's alone and never part of the program. A new pair is made with
// tarnwick-datakit keygen, whose public half then replaces this one.
inline constexpr SigningPublicKey defaultUpdatePublicKey{
    0xaa, 0x51, 0xe1, 0xca, 0x44, 0x6c, 0x96, 0xb5, 0xe7, 0x3c, 0x4d, 0x30, 0x00, 0x65, 0x66, 0x94,
    0xd2, 0x43, 0x9a, 0xdd, 0x8e, 0x0c, 0x05, 0x81, 0xdd, 0x42, 0x4a, 0x55, 0x99, 0xd9, 0x9a, 0xa5};

// Any thread; guarded by the key's own mutex. gf_resetUpdatePublicKey puts the default back
// (tests, which sign with keys of their own).
SigningPublicKey gf_updatePublicKey();
void gf_setUpdatePublicKey(const SigningPublicKey& key);
void gf_resetUpdatePublicKey();
