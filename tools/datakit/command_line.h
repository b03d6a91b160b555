// The command line of tarnwick-datakit: encrypt and decrypt with their options, keygen and sign.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

// Runs the command given by args (without the program name). Messages go to err, the usage
// text to out when asked for. Returns the exit code: 0 done, 1 the operation failed, 2 bad usage.
int gf_runDatakit(std::span<const std::string> args, std::ostream& out, std::ostream& err);
