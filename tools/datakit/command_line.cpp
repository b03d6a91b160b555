// Parses the tool's arguments and runs encrypt or decrypt, or hands keygen and sign on.
#include "tools/datakit/command_line.h"

#include "aircraftdata/data_file_key.h"
#include "tools/datakit/archive_signing.h"
#include "tools/datakit/secret_stream.h"

#include <sodium.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// Takes the encrypt and decrypt commands from raw arguments to an exit code. gf_runDatakit wraps
// lf_run and turns exceptions into a message and code 1. lf_run first hands signing commands on;
// otherwise CLI11 fills a Command, whose texts become a key and damage settings before the stream
// functions are called. Checks made during the parse let those later conversions succeed. The
// Command must outlive the parse, as the options write straight into it.
constexpr const char* footerText =
    "Update archives are signed by two further commands (each with --help):\n"
    "  tarnwick-datakit keygen SECRET.key\n"
    "  tarnwick-datakit sign ARCHIVE.zip SECRET.key\n"
    "Without --key the program's data-file key is used. The options after --key make\n"
    "deliberately broken files for tests.\n"
    "Exit code: 0 done, 1 the operation failed, 2 bad usage.";

struct Command {
    std::string input;
    std::string output;
    std::string keyText;
    std::optional<DataFileKey> key;
    // Kept as text, so that an empty string can mean that the option was not given; lf_run turns
    // them into numbers.
    std::string flipByte, truncateTo, trailingGarbage;
    StreamDamage damage;
};

// Holds the key only as long as the command runs.
struct KeyWiper {
    Command& command;
    // Clears both forms of the key, the typed digits and the parsed bytes, also when an exception
    // leaves lf_run.
    ~KeyWiper() {
        if (command.key) sodium_memzero(command.key->data(), command.key->size());
        sodium_memzero(command.keyText.data(), command.keyText.size());
    }
};

std::optional<std::uint64_t> lf_parseCount(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: 12x stops at the x, -1 and an empty text give an error, and
    // a value beyond 64 bits is out of range.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string lf_checkCount(const std::string& text) {
    // For CLI11 an empty result accepts the value; any other text becomes the usage error.
    return lf_parseCount(text) ? std::string() : "needs a whole number, not '" + text + "'";
}

// The value itself is never repeated: it is a secret.
std::string lf_checkKey(const std::string& text) {
    std::optional<DataFileKey> key = gf_parseKeyHex(text);
    if (!key) return "needs 64 hex digits";
    // Parsed here only as a test; lf_run parses the digits again when it needs the key.
    sodium_memzero(key->data(), key->size());
    return {};
}

void lf_files(CLI::App& command, Command& c, const char* inName, const char* outName) {
    command.add_option("input", c.input, "the file to read")->required()->type_name(inName);
    command.add_option("output", c.output, "the file to write; it appears only when all went well")
        ->required()
        ->type_name(outName);
    command.add_option("--key", c.keyText, "the key as 64 hex digits")->type_name("HEX64")->check(lf_checkKey);
    // Left-over arguments are reported without their text, which may be a mistyped key.
    command.allow_extras();
}

void lf_describe(CLI::App& app, Command& c, CLI::App*& encrypt, CLI::App*& decrypt) {
    app.description("The maker's tool for the encrypted reference data files.");
    app.require_subcommand(1);
    app.footer(footerText);
    // app owns both subcommands, so the pointers handed back are valid only as long as it lives.
    encrypt = app.add_subcommand("encrypt", "encrypt IN.xml into OUT.enc");
    lf_files(*encrypt, c, "IN.xml", "OUT.enc");
    // The damage options are added to encrypt alone; decrypt reports them as unknown.
    encrypt->add_flag("--no-final", c.damage.noFinal, "tag no chunk as the final one");
    encrypt->add_option("--flip-byte", c.flipByte, "invert every bit of the byte at offset N")
        ->type_name("N")
        ->check(lf_checkCount);
    encrypt->add_option("--truncate", c.truncateTo, "cut the output to N bytes")->type_name("N")->check(lf_checkCount);
    encrypt->add_option("--trailing-garbage", c.trailingGarbage, "append N random bytes after the last chunk")
        ->type_name("N")
        ->check(lf_checkCount);
    decrypt = app.add_subcommand("decrypt", "decrypt IN.enc into OUT.xml, refusing any damage");
    lf_files(*decrypt, c, "IN.enc", "OUT.xml");
}

// Empty text on success, otherwise the usage error.
std::string lf_extrasProblem(const CLI::App& command) {
    // An extra that starts with a dash is named. Others, such as a third file name, give only the
    // general message.
    for (const std::string& extra : command.remaining())
        if (extra.starts_with("-")) return "unknown option " + extra;
    return command.remaining().empty() ? std::string() : "expected an input and an output file";
}

int lf_run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (gf_isSigningCommand(args)) return gf_runSigningCommand(args, out, err);
    Command c;
    KeyWiper wiper{c};
    CLI::App app{"", "tarnwick-datakit"};
    CLI::App* encrypt = nullptr;
    CLI::App* decrypt = nullptr;
    lf_describe(app, c, encrypt, decrypt);
    std::string problem;
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        // One of the two was parsed, since a missing command has already thrown.
        problem = lf_extrasProblem(encrypt->parsed() ? *encrypt : *decrypt);
    } catch (const CLI::CallForHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& error) {
        problem = error.what();
    }
    if (!problem.empty()) {
        err << "tarnwick-datakit: " << problem << "\n(--help lists the commands and options)\n";
        return 2;
    }
    // lf_checkKey has accepted the digits, so this parse gives a value and the key can be
    // dereferenced below.
    c.key = c.keyText.empty() ? defaultDataFileKey : gf_parseKeyHex(c.keyText);
    // flipByte and truncateTo are set only when the option was given, because 0 is itself a valid
    // offset or length.
    if (c.flipByte.size()) c.damage.flipByte = lf_parseCount(c.flipByte);
    if (c.truncateTo.size()) c.damage.truncateTo = lf_parseCount(c.truncateTo);
    if (c.trailingGarbage.size()) c.damage.trailingGarbage = *lf_parseCount(c.trailingGarbage);
    const bool encrypting = encrypt->parsed();
    const StreamError error =
        encrypting ? gf_encryptFile(c.input, c.output, *c.key, c.damage) : gf_decryptFile(c.input, c.output, *c.key);
    if (error) {
        err << "tarnwick-datakit: " << (encrypting ? "encrypt" : "decrypt") << " " << c.input << ": " << *error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int gf_runDatakit(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    try {
        return lf_run(args, out, err);
    } catch (const std::exception& error) {
        err << "tarnwick-datakit: " << error.what() << "\n";
    } catch (...) {
        err << "tarnwick-datakit: unknown error\n";
    }
    // Reached from both handlers; by then unwinding has already wiped the key held in lf_run.
    return 1;
}
