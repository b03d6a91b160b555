// Parses the tool's arguments and runs encrypt or decrypt.
#include "tools/datakit/command_line.h"

#include "aircraftdata/data_file_key.h"
#include "tools/datakit/archive_signing.h"
#include "tools/datakit/secret_stream.h"

#include <sodium.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

constexpr const char* usageText =
    "usage: tarnwick-datakit encrypt IN.xml OUT.enc [--key HEX64] [--no-final]\n"
    "                        [--flip-byte N] [--truncate N] [--trailing-garbage N]\n"
    "       tarnwick-datakit decrypt IN.enc OUT.xml [--key HEX64]\n"
    "       tarnwick-datakit keygen SECRET.key\n"
    "       tarnwick-datakit sign ARCHIVE.zip SECRET.key\n"
    "Without --key the program's data-file key is used. The options after --key make\n"
    "deliberately broken files for tests.\n";

struct Command {
    bool encrypt = false;
    std::string input;
    std::string output;
    std::optional<DataFileKey> key;
    StreamDamage damage;
};

// Holds the key only as long as the command runs.
struct KeyWiper {
    std::optional<DataFileKey>& key;
    ~KeyWiper() {
        if (key) sodium_memzero(key->data(), key->size());
    }
};

std::optional<std::uint64_t> lf_parseCount(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Empty text on success, otherwise the usage error.
std::string lf_parse(std::span<const std::string> args, Command& command) {
    if (args.empty()) return "no command given";
    if (args[0] == "encrypt") {
        command.encrypt = true;
    } else if (args[0] != "decrypt") {
        return "unknown command '" + args[0] + "'";
    }
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue =
            arg == "--key" || arg == "--flip-byte" || arg == "--truncate" || arg == "--trailing-garbage";
        if (arg == "--no-final") {
            if (!command.encrypt) return "--no-final is an option of encrypt";
            command.damage.noFinal = true;
        } else if (takesValue) {
            if (i + 1 >= args.size()) return arg + " needs a value";
            const std::string& value = args[++i];
            if (arg == "--key") {
                command.key = gf_parseKeyHex(value);
                // The value itself is not repeated: it is a secret.
                if (!command.key) return "--key needs 64 hex digits";
                continue;
            }
            if (!command.encrypt) return arg + " is an option of encrypt";
            const auto count = lf_parseCount(value);
            if (!count) return arg + " needs a whole number, not '" + value + "'";
            if (arg == "--flip-byte") command.damage.flipByte = count;
            if (arg == "--truncate") command.damage.truncateTo = count;
            if (arg == "--trailing-garbage") command.damage.trailingGarbage = *count;
        } else if (arg.starts_with("--")) {
            return "unknown option " + arg;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return "expected an input and an output file";
    command.input = files[0];
    command.output = files[1];
    return {};
}

}  // namespace

int gf_runDatakit(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << usageText;
        return 0;
    }
    if (gf_isSigningCommand(args)) return gf_runSigningCommand(args, out, err);
    Command command;
    KeyWiper wiper{command.key};
    if (const std::string problem = lf_parse(args, command); !problem.empty()) {
        err << "tarnwick-datakit: " << problem << "\n" << usageText;
        return 2;
    }
    if (!command.key) command.key = defaultDataFileKey;
    const StreamError error = command.encrypt
                                  ? gf_encryptFile(command.input, command.output, *command.key, command.damage)
                                  : gf_decryptFile(command.input, command.output, *command.key);
    if (error) {
        err << "tarnwick-datakit: " << (command.encrypt ? "encrypt" : "decrypt") << " " << command.input << ": "
            << *error << "\n";
        return 1;
    }
    return 0;
}
