// Reading the dbase: "input/dbase.enc" decrypted to "dbase.xml", its sections into the dbase
// tables, the code pools, the category sets, the wingspan table and the model fixes.
#pragma once

#include <pugixml.hpp>

#include <filesystem>

// Reads "dbase.enc" of the folder "input" once per process. True on success; false when the
// plain file does not parse (logged, plain file removed). Throws std::runtime_error when the
// encrypted file is missing or does not decrypt, and vel::UserErrorException 61 when the root
// or a required section is missing or empty.
bool gf_readDbase();

// The same from the given encrypted file, decrypted into the given plain file.
bool gf_readDbaseFrom(const std::filesystem::path& encrypted, const std::filesystem::path& plain);

// The sections of a parsed dbase document into the tables; throws as gf_readDbase.
void gf_readDbaseDocument(const pugi::xml_document& document);
