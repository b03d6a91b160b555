// The park airport's file as last read: its header values, the hand-made mark, the quality
// factors, the traffic week, whether a file was read, and whether its learned file was read
// whole. Written by gf_readApf on the worker; gf_resetParkFileState clears them when the park
// airport is given up and at the traffic reset.
#pragma once

#include "airportparking/quality_factors.h"

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <string>

struct ParkFileHeader {
    // The name gf_findApf gave the file; the learned file's path derives from it and the publisher.
    std::string fileName;
    std::string airportName;
    std::string publisher;
    std::int32_t altitude = -1;  // feet; -1 while none is read
    friend bool operator==(const ParkFileHeader&, const ParkFileHeader&) = default;
};
inline ParkFileHeader parkFileHeader;

// The learned file that was read is hand-made: its stands replaced the archived ones.
inline bool ParkFileHandmade = false;
inline QualityFactors ParkQualityFactors{0, 0};
// The file's RT_traffic_week, 0 when absent; the window shows it.
inline std::atomic<std::int32_t> RtTrafficWeek{0};
// A park airport's file has been read; set last by gf_readApf, read by the window.
inline std::atomic<bool> ParkFileRead{false};
// The learned file's merge broke off part way: it was not read whole, so it is never overwritten.
inline bool ParkLearnedFileIncomplete = false;

// The learned stands of the learned file that the airport file no longer holds, as they were read
// (parkpos elements): written back unchanged, so a stand that comes back keeps what it learned.
inline pugi::xml_document UnmatchedLearnedStands;
void gf_resetParkFileState();
