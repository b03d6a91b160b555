// tarnwick-datakit: the maker's tool for the encrypted reference data files.
#include "tools/datakit/command_line.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return gf_runDatakit(args, std::cout, std::cerr);
}
