// The two outside sources of registration codes for liveries: the AIG file "AIG-regcodes.xml"
// and the user's ".TXT" files in "input/my_regcodes"; and the titles they name without any
// registration, which the liveries scan skips.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct RegcodeRecord {
    std::string title;                  // as written in the simulator's aircraft.cfg
    std::vector<std::string> regcodes;  // may be empty
    bool special = false;               // the livery belongs to these registrations only
};

// A record as its source holds it: views that stay valid only while it is handed over.
struct RegcodeRecordView {
    std::string_view title;
    std::span<const std::string_view> regcodes;
    bool special = false;
};

// Appends the records of the decrypted AIG file (input/AIG-regcodes.xml unless given). False
// when it does not load (it is then removed), has no valid header or no <aig>, or a title
// repeated its predecessor. The file stays; its caller removes it after use.
bool gf_readAigRegcodes(std::vector<RegcodeRecord>& records);
bool gf_readAigRegcodes(const std::filesystem::path& plain, std::vector<RegcodeRecord>& records);
// The same records handed over all at once while the file's document lives (their texts are
// its own), with the same logs and result; not when the file does not load or lacks its parts.
bool gf_useAigRegcodes(const std::filesystem::path& plain,
                       const std::function<void(std::span<const RegcodeRecordView>)>& use);

// Appends the records of every ".TXT" file (any case) directly in the folder, in name order.
// False when a registration of a wrong length was met. A missing folder raises the file-system
// error.
bool gf_readRegcodeFiles(const std::filesystem::path& folder, std::vector<RegcodeRecord>& records);

// Append the titles of the records without registrations: from the AIG file, and from the
// user's files in input/my_regcodes.
void gf_readAigDontUseTitles(std::vector<std::string>& dontUseTitles);
void gf_readFileDontUseTitles(std::vector<std::string>& dontUseTitles);
