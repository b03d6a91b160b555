// The maker's signing of update archives: making a key pair and signing an archive, so that the
// program takes only archives that carry the maker's signature.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

// Whether the arguments (without the program name) are a signing command: "keygen" or "sign".
bool gf_isSigningCommand(std::span<const std::string> args);

// Runs "keygen SECRET.key" or "sign ARCHIVE SECRET.key".
// keygen writes a new secret key as 128 hex digits into a file that must not exist yet (readable
// by its owner only) and prints the public key as 64 hex digits, for the program's update key.
// sign prints {"size": N, "signature": "HEX128"}: what the version list's "p3d_app" entry carries
// beside the version. The secret key is never printed. Exit code: 0 done, 1 failed, 2 bad usage.
int gf_runSigningCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
