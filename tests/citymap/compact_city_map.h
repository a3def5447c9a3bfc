#pragma once

// A compact form of a city map for the fuzzer: the 28-byte header, one byte
// n - 1 and n u32 base table entries, then the sections as in the file. It
// expands to a whole file whose base table repeats the n entries in 16 x 16
// square tiles, so a short input reaches the column and block checks and the
// renderer, which a raw file cannot do below the base table's 256 KB.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "city_map_writer.h"

namespace morvex::test {

constexpr std::size_t compact_entries_at = 29;

inline std::size_t compact_tile_entry(int x, int y, std::size_t count) {
    return std::size_t((x >> 4) + (y >> 4) * 16) % count;
}

// False when the input is too short to hold its header and entries.
inline bool expand_compact_city_map(const std::uint8_t* data, std::size_t size,
                                    std::vector<std::uint8_t>& file) {
    if (size < compact_entries_at) return false;
    const std::size_t count = std::size_t(data[28]) + 1;
    const std::size_t sections_at = compact_entries_at + 4 * count;
    if (size < sections_at) return false;
    file.resize(28 + 4 * 256 * 256 + (size - sections_at));
    std::memcpy(file.data(), data, 28);
    std::uint8_t* base = file.data() + 28;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x, base += 4)
            std::memcpy(base, data + compact_entries_at + 4 * compact_tile_entry(x, y, count), 4);
    if (size > sections_at) std::memcpy(base, data + sections_at, size - sections_at);
    return true;
}

// The compact form of the writer's map with the given base entries (the
// writer's own base table is left out).
inline std::string compact_city_map(const CityMapWriter& writer,
                                    const std::vector<std::uint32_t>& entries) {
    const std::string file = writer.bytes();
    std::string out = file.substr(0, 28);
    out.push_back(char(entries.size() - 1));
    for (std::uint32_t entry : entries) CityMapWriter::put32(out, entry);
    return out + file.substr(28 + 4 * 256 * 256);
}

} // namespace morvex::test
