// A small writer of BGL files for tests, fuzz seeds and benchmarks: the header, the section
// table, one subsection per section, and airport records (old layout 0x3C, new 0xAB) with NAME,
// HELIPAD and TAXIWAY_PARKING subrecords (0x3D, or 0xAD in the new layout) whose spots carry
// airline codes. All values little-endian; every record and subrecord a whole number of words.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bgl_testing {

inline void putWord(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFFu);
}
inline void putHalf(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFFu);
    bytes += static_cast<char>(value >> 8);
}
inline void putFloat(std::string& bytes, float value) { putWord(bytes, std::bit_cast<std::uint32_t>(value)); }
// Overwrites the word at a byte offset.
inline void setWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

inline std::uint32_t packedLatitude(double lat) {
    return static_cast<std::uint32_t>(std::llround((90.0 - lat) / 3.3527612686157227e-07));
}
inline std::uint32_t packedLongitude(double lon) {
    return static_cast<std::uint32_t>(std::llround((lon + 180.0) / 4.470348358154297e-07));
}

// The base-38 value of a code of digits and capital letters, shifted left by 5 bits.
inline std::uint32_t icaoIdent(std::string_view code) {
    std::uint32_t value = 0;
    for (const char c : code) value = value * 38 + (c >= '0' && c <= '9' ? c - '0' + 2 : c - 'A' + 12);
    return value << 5;
}

// A subrecord or record: id, size (header included) and body, the body padded with zero bytes to
// whole words.
inline std::string record(std::uint16_t id, std::string body) {
    while ((body.size() + 6) % 4 != 0) body += '\0';
    std::string bytes;
    putHalf(bytes, id);
    putWord(bytes, static_cast<std::uint32_t>(body.size() + 6));
    return bytes + body;
}

inline std::string nameSubrecord(std::string_view name) { return record(0x19, std::string(name)); }

struct Helipad {
    double lat = 0.0;
    double lon = 0.0;
    float width = 20.0f;   // metres
    float heading = 0.0f;  // degrees
};

inline std::string helipadSubrecord(const Helipad& h) {
    std::string body(2, '\0');  // surface and flags
    putWord(body, 0);           // colour
    putWord(body, packedLongitude(h.lon));
    putWord(body, packedLatitude(h.lat));
    putWord(body, 0);       // altitude
    putFloat(body, 20.0f);  // length
    putFloat(body, h.width);
    putFloat(body, h.heading);
    return record(0x26, body);
}

struct Spot {
    std::uint32_t nameCode = 10;  // "g"
    std::uint32_t number = 1;
    std::uint32_t type = 8;  // a gate
    float radius = 20.0f;    // metres
    float heading = 90.0f;   // degrees
    double lat = 0.0;
    double lon = 0.0;
    std::vector<std::string> airlines;  // codes of up to 4 characters
};

inline std::string spotBytes(const Spot& s, bool newer) {
    std::string bytes;
    putWord(bytes, (s.nameCode & 0x3Fu) | ((s.type & 0xFu) << 8) | ((s.number & 0xFFFu) << 12) |
                       (static_cast<std::uint32_t>(s.airlines.size()) << 24));
    putFloat(bytes, s.radius);
    putFloat(bytes, s.heading);
    for (int i = 0; i < 4; ++i) putFloat(bytes, 0.0f);  // tee offsets
    putWord(bytes, packedLongitude(s.lon));
    putWord(bytes, packedLatitude(s.lat));
    if (newer) putWord(bytes, 0);
    for (const std::string& code : s.airlines) {
        std::string padded = code.substr(0, 4);
        padded.resize(4, '\0');
        bytes += padded;
    }
    return bytes;
}

// Bytes 6-7 hold the spot count (unless `count` says otherwise), the spots follow from byte 8.
inline std::string taxiwayParkingSubrecord(const std::vector<Spot>& spots, bool newer, int count = -1) {
    std::string body;
    putHalf(body, static_cast<std::uint16_t>(count < 0 ? spots.size() : static_cast<std::size_t>(count)));
    for (const Spot& s : spots) body += spotBytes(s, newer);
    return record(newer ? 0xAD : 0x3D, body);
}

struct AirportRecord {
    std::string icao = "EHRD";
    bool newer = false;
    std::int32_t altitudeMm = 0;
    std::vector<std::string> names;
    std::vector<Helipad> helipads;
    std::vector<Spot> spots;
    bool withParking = true;
    // Further subrecords (or damaged bytes) after the parking subrecord.
    std::string extraSubrecords;
    std::uint32_t ident() const { return icaoIdent(icao); }
};

inline std::string airportRecord(const AirportRecord& a) {
    std::string head;
    for (int word = 1; word < (a.newer ? 15 : 14); ++word) putWord(head, 0);
    head.erase(0, 2);  // word 0 is id and size, written by record()
    // Offsets below count from the record's start; record() puts 6 bytes in front of the body.
    auto setRecordWord = [&](std::size_t word, std::uint32_t value) { setWord(head, word * 4 - 6, value); };
    setRecordWord(5, static_cast<std::uint32_t>(a.altitudeMm));
    setRecordWord(10, a.ident());
    std::string body = head;
    for (const std::string& name : a.names) body += nameSubrecord(name);
    for (const Helipad& h : a.helipads) body += helipadSubrecord(h);
    if (a.withParking) body += taxiwayParkingSubrecord(a.spots, a.newer);
    body += a.extraSubrecords;
    return record(a.newer ? 0xAB : 0x3C, body);
}

struct Section {
    std::uint32_t type = 3;  // airports
    std::uint32_t flags = 0;
    std::string records;
};

// The header (56 bytes: magic, header size, section count at byte 20), the section table, then per
// section a 16-byte subsection header followed by its records.
inline std::string bglFile(const std::vector<Section>& sections) {
    std::string bytes;
    putWord(bytes, 0x19920201u);
    putWord(bytes, 56);
    for (int word = 2; word < 14; ++word) putWord(bytes, word == 5 ? static_cast<std::uint32_t>(sections.size()) : 0);
    std::size_t offset = 56 + 20 * sections.size();
    std::string body;
    for (const Section& s : sections) {
        putWord(bytes, s.type);
        putWord(bytes, s.flags);
        putWord(bytes, 1);
        putWord(bytes, static_cast<std::uint32_t>(offset));
        putWord(bytes, static_cast<std::uint32_t>(16 + s.records.size()));
        putWord(body, s.type);
        putWord(body, 1);
        putWord(body, static_cast<std::uint32_t>(offset + 16));
        putWord(body, static_cast<std::uint32_t>(s.records.size()));
        body += s.records;
        offset += 16 + s.records.size();
    }
    return bytes + body;
}

// A file with one airport section holding the airports.
inline std::string bglWithAirports(const std::vector<AirportRecord>& airports) {
    Section section;
    for (const AirportRecord& a : airports) section.records += airportRecord(a);
    return bglFile({section});
}

}  // namespace bgl_testing
