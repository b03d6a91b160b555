// Where an airport's learned file lies: one rule for reading it and for saving it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The learned file of the airport file of that name (as gf_findApf gives it) and publisher,
// under "learned" in "airports": archived stock files in "stock"; the simulator's add-on
// airports, archived or generated ("my_ORBX"), in "simaddon"; outside publishers' airports in
// "thirdparty", in the publisher's folder (the publisher of an archived name is its folder on the
// site; a local file's is its own). Empty for a name without a learned file: no ".xml" extension,
// no known place, or a folder part that would lead out of the learned folder.
std::filesystem::path gf_learnedApfPath(std::string_view name, std::string_view publisher);

// The publisher as a folder name: "%20" and every character that a folder name cannot hold
// become blanks; blanks at both ends and dots at the end are dropped (so "." and ".." vanish).
// Empty when nothing is left: such files lie in "thirdparty" itself.
std::string gf_publisherFolder(std::string_view publisher);
