// The exception for problems the user has to fix, and the table of its codes and messages.
#pragma once

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vel {

// what() is "<code>: <message>", or the message alone for code 99.
class UserErrorException : public std::runtime_error {
public:
    // Takes the finished message: braces in it are not expanded here, so table entries go through
    // gf_userError.
    UserErrorException(int code, std::string_view message);
};

// One entry of the code table: the code and its message, a format text filled by the raiser.
struct UserErrorCode {
    // Codes need not be unique: 61, 78 and 93 each stand in more than one entry, so the code alone
    // does not identify the problem. An entry with code 99 would lose its number in what().
    int code;
    // Only a view, so the text must outlive the entry; the entries below point to string literals,
    // which last as long as the program.
    std::string_view message;
};

namespace user_error {
inline constexpr UserErrorCode notInProgramFolder{41, "{} must be run from the {} folder!"};
inline constexpr UserErrorCode stockAirportsFolder{42,
                                                   "parameter {} points to stock airports instead of add-on airports!"};
inline constexpr UserErrorCode noLiveryFolders{
    48, "Exit {} first!   Then set one or more lfolder parameters to your liveries, see Manual 5.3"};
inline constexpr UserErrorCode noAirportFolders{
    49, "Exit {} first!   Then set one or more afolder parameters to your add-on airports, see Manual 6.2"};
inline constexpr UserErrorCode fileNotFound{51, "File {} not found"};
inline constexpr UserErrorCode noLiveriesSection{52, "{} does not contain a <liveries> section"};
inline constexpr UserErrorCode noLiveriesFound{53, "no liveries found"};
inline constexpr UserErrorCode xmlRootMissing{61, "XML root missing: {}"};
inline constexpr UserErrorCode missingSection{61, "Missing section: {}"};
// The square brackets are plain text to fmt; section, element and attribute are passed in that
// order.
inline constexpr UserErrorCode emptyXmlAttribute{61,
                                                 "In XML file section [{}], element [{}], attribute [{}] is empty."};
inline constexpr UserErrorCode parameterNotFound{65, "Parameter {} not found"};
inline constexpr UserErrorCode noAtcModel{71,
                                          "atc_model= in [General] section of your aircraft.cfg is empty or missing"};
inline constexpr UserErrorCode noUserAircraft{73, "It looks like you have not selected an aircraft as user vehicle"};
// The argument is the name of the hidden parameter, while the values to choose from are written in
// the text.
inline constexpr UserErrorCode noP3dVersionInPath{
    77, "P3D install path does not contain v5 or v6. Use hidden parameter {}, set it to 5 or 6."};
inline constexpr UserErrorCode wrongP3dVersion{78, "wrong P3D version '{}' connects ... ?)"};
inline constexpr UserErrorCode msfsConnects{78, "{}, (MSFS) not being P3D connects ... ?"};
inline constexpr UserErrorCode seeLog{81, "{}, see Log.txt"};
// The raiser supplies the whole message; the entry adds only the code.
inline constexpr UserErrorCode airportsDatabase{88, "{}"};
// The stand comes first, then the attribute: 4 and "name" read "Stand #4 has empty 'name'
// attribute."
inline constexpr UserErrorCode emptyStandAttribute{93, "Stand #{} has empty '{}' attribute."};
inline constexpr UserErrorCode missingParkingAttribute{93, "Parking position #{} has no '{}' attribute."};
inline constexpr UserErrorCode duplicateStand{94, "Stand '{}' appears more than once."};
inline constexpr UserErrorCode simConnectVersionMismatch{95, "SimConnect Version Mismatch, dwIndex: {}"};
inline constexpr UserErrorCode updateFailed{
    112, "The downloading/unzipping of the new version failed? Try manually via the Fernholt website"};
inline constexpr UserErrorCode noP3dInstallPath{
    151, "No P3D install path detected. Type the full Install Path above, then press Enter"};
inline constexpr UserErrorCode severalP3dVersions{
    153,
    "More than one P3D version detected. Type the full Install Path to the wanted version above, then press Enter"};
inline constexpr UserErrorCode missingLiveryPath{243,
                                                 "the path pointed to by parameter '{}' does not exist, see Log.txt!"};
inline constexpr UserErrorCode noLiveriesInPath{533, "{} does not contain liveries"};
// The attribute comes before the element: "id" and "stand" read "Missing required attribute 'id'
// in <stand>".
inline constexpr UserErrorCode missingRequiredAttribute{999, "Missing required attribute '{}' in <{}>"};
// The message alone, without a code.
inline constexpr int messageOnly = 99;
}  // namespace user_error

// The exception of a table entry with its placeholders filled; raising it is the caller's act.
template <typename... Args>
UserErrorException gf_userError(const UserErrorCode& entry, Args&&... args) {
    // The format text is known only at run time, so the compiler does not check the arguments
    // against the placeholders; too few of them make fmt throw its own format_error here. Entries
    // without placeholders are formatted too, so a literal brace in a table message has to be
    // doubled. For fileNotFound and "a.xml" the message becomes "File a.xml not found" and what()
    // reads "51: File a.xml not found".
    return UserErrorException(entry.code, fmt::format(fmt::runtime(entry.message), std::forward<Args>(args)...));
}

}  // namespace vel
