// keygen and sign: the maker's key pair and the signatures of update archives.
#include "tools/datakit/archive_signing.h"

#include <fmt/format.h>
#include <sodium.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program checks these with its own code; the tool keeps its own, so each checks the other.
using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;
using PublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;
using Signature = std::array<unsigned char, crypto_sign_BYTES>;

// Makes Ed25519 key pairs and signs files for the two signing commands. gf_runSigningCommand
// starts libsodium, parses the arguments into one Arguments object and passes it to lf_keygen or
// lf_sign. The secret key goes from one command to the other as a file of hex digits. Helpers
// report trouble as text, which the command prints to err before it returns 1. Wiper objects clear
// secrets when their scope ends.
struct Arguments {
    std::string archive;
    std::string secretKeyFile;
};

// Wipes the secret however the command ends.
template <typename Bytes>
struct Wiper {
    // A reference, so the wiper must be declared after the object it clears; it then runs first,
    // while the bytes still exist.
    Bytes& bytes;
    ~Wiper() { sodium_memzero(bytes.data(), bytes.size()); }
};

template <std::size_t N>
std::string lf_hex(const std::array<unsigned char, N>& bytes) {
    // One more than the digits, because sodium_bin2hex also writes a closing zero, which the
    // returned string leaves out: 32 bytes need 65 characters and give 64.
    std::array<char, 2 * N + 1> text{};
    sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
    return std::string(text.data(), 2 * N);
}

// Ed25519ph, the multi-part form, so that an archive is read piece by piece.
std::string lf_signFile(const fs::path& path, const SecretKey& key, Signature& signature) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path.string();
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::vector<char> piece(1 << 20);
    // The last read usually comes up short and fails, yet gcount tells that bytes arrived, and
    // they must be signed too. An archive of 2.5 MiB goes in as 1, 1 and 0.5 MiB; the read after
    // that brings 0 and ends the loop.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                           static_cast<unsigned long long>(in.gcount()));
    // The end of the file stops the loop as well; bad() singles out a real read error, which must
    // not yield a signature over half an archive.
    if (in.bad()) return "cannot read " + path.string();
    // A signature made this way must be verified with the multi-part calls as well; the
    // single-call form does not accept it.
    crypto_sign_final_create(&state, signature.data(), nullptr, key.data());
    return {};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Empty on success, otherwise what went wrong.
std::string lf_writeNewSecretFile(const fs::path& path, const std::string& hex) {
    // "x": an existing key file is never replaced, so a second keygen cannot lose the first key.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wx"));
    if (!file) return "cannot create " + path.string() + " (it must not exist yet)";
    std::error_code error;
    // Restricted while the file is still empty; if that fails, no digit of the key has been
    // written.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error) return "cannot restrict " + path.string() + " to its owner: " + error.message();
    // The flush brings out write errors that buffering would hide, as the closer ignores the
    // result of fclose.
    if (std::fwrite(hex.data(), 1, hex.size(), file.get()) != hex.size() || std::fputc('\n', file.get()) == EOF ||
        std::fflush(file.get()) != 0)
        return "cannot write " + path.string();
    return {};
}

std::optional<SecretKey> lf_readSecretFile(const fs::path& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read " + path.string();
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wiper<std::string> wipeText{text};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    SecretKey key{};
    std::size_t length = 0;
    const char* end = nullptr;
    // Because end is passed, sodium_hex2bin does not fail on a wrong character but stops there and
    // returns 0. With 100 good digits before it, length is 50 and end points at the 101st
    // character, so the last two tests reject the text.
    if (text.size() != 2 * key.size() ||
        sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, &end) != 0 ||
        length != key.size() || end != text.data() + text.size()) {
        sodium_memzero(key.data(), key.size());
        problem = path.string() + " holds no secret key (128 hex digits)";
        return std::nullopt;
    }
    return key;
}

int lf_keygen(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    PublicKey publicKey{};
    SecretKey secretKey{};
    Wiper<SecretKey> wipeKey{secretKey};
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    std::string hex = lf_hex(secretKey);
    Wiper<std::string> wipeHex{hex};
    if (const std::string problem = lf_writeNewSecretFile(arguments.secretKeyFile, hex); !problem.empty()) {
        err << "tarnwick-datakit: keygen: " << problem << "\n";
        return 1;
    }
    out << lf_hex(publicKey) << "\n";
    return 0;
}

int lf_sign(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    std::string problem;
    std::optional<SecretKey> key = lf_readSecretFile(arguments.secretKeyFile, problem);
    if (!key) {
        err << "tarnwick-datakit: sign: " << problem << "\n";
        return 1;
    }
    Wiper<SecretKey> wipeKey{*key};
    Signature signature{};
    std::error_code error;
    // Size and signature come from two separate looks at the archive, so it must not change while
    // the command runs.
    const std::uintmax_t size = fs::file_size(arguments.archive, error);
    if (error) {
        err << "tarnwick-datakit: sign: " << arguments.archive << ": " << error.message() << "\n";
        return 1;
    }
    if (const std::string failure = lf_signFile(arguments.archive, *key, signature); !failure.empty()) {
        err << "tarnwick-datakit: sign: " << failure << "\n";
        return 1;
    }
    out << fmt::format("{{\"size\": {}, \"signature\": \"{}\"}}\n", size, lf_hex(signature));
    return 0;
}

}  // namespace

bool gf_isSigningCommand(std::span<const std::string> args) {
    return !args.empty() && (args[0] == "keygen" || args[0] == "sign");
}

int gf_runSigningCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // sodium_init returns 1 when it has already run, so only negative values are failures.
    if (sodium_init() < 0) {
        err << "tarnwick-datakit: libsodium could not be initialised\n";
        return 1;
    }
    Arguments arguments;
    CLI::App app{"Signing of update archives.", "tarnwick-datakit"};
    // Exactly one command must be given, so at the end a keygen that was not parsed means sign.
    app.require_subcommand(1);
    CLI::App* keygen = app.add_subcommand("keygen", "make a key pair; print the public key");
    keygen->add_option("secret", arguments.secretKeyFile, "the new secret key file")
        ->required()
        ->type_name("SECRET.key");
    CLI::App* sign = app.add_subcommand("sign", "print the size and signature of an update archive");
    sign->add_option("archive", arguments.archive, "the update archive")->required()->type_name("ARCHIVE.zip");
    sign->add_option("secret", arguments.secretKeyFile, "the secret key file")->required()->type_name("SECRET.key");
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError and must be caught first, or a request for help would
        // end as bad usage.
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "tarnwick-datakit: " << error.what() << "\n(--help lists the commands and options)\n";
        return 2;
    }
    return keygen->parsed() ? lf_keygen(arguments, out, err) : lf_sign(arguments, out, err);
}
