// The encrypted reference data files: their paths, the key they are read with, decrypting one
// into its plain file, and removing plain files once read.
#pragma once

#include <array>
#include <filesystem>
#include <utility>

using DataFileKey = std::array<unsigned char, 32>;

// In the folder "input" of the program's folder.
struct DataFilePaths {
    std::filesystem::path dbaseEnc;
    std::filesystem::path dbaseXml;
    std::filesystem::path airportsEnc;
    std::filesystem::path airportsXml;
    std::filesystem::path aigRegcodesEnc;
    std::filesystem::path aigRegcodesXml;
};

const DataFilePaths& gf_dataFilePaths();

// The key every data file is decrypted with: the program's key unless overridden. It is never
// logged, shown or stored in "parameters.xml".
DataFileKey gf_dataFileKey();
void gf_setDataFileKey(const DataFileKey& key);
// Back to the program's key (restarts and tests).
void gf_resetDataFileKey();

// Decrypts the encrypted file into the plain file (created or replaced). True on success. On any
// failure, including a stream that ends without its final chunk or carries bytes after it, the
// log says why, the plain file is removed and the result is false. Never throws.
bool gf_streamDecrypt(const std::filesystem::path& encrypted, const std::filesystem::path& plain);

// Removes the file when it exists; a failed removal is logged as a warning and otherwise ignored.
void gf_removeIfExists(const std::filesystem::path& path);

// Removes the plain file when the scope ends, however it ends: a decrypted file lies in the
// clear only while it is read.
class PlainFileRemoval {
public:
    explicit PlainFileRemoval(std::filesystem::path path) : path_(std::move(path)) {}
    PlainFileRemoval(const PlainFileRemoval&) = delete;
    PlainFileRemoval& operator=(const PlainFileRemoval&) = delete;
    ~PlainFileRemoval() { gf_removeIfExists(path_); }

private:
    std::filesystem::path path_;
};
