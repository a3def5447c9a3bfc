#pragma once

// The game's city map files (NYC.CMP, SANB.CMP, MIAMI.CMP): a 256 x 256 grid of
// squares, each a column of up to six stacked blocks. Only what a top-down
// picture and the district list need is kept; the object positions and the
// route data are checked for size and skipped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvex {

constexpr int city_map_side = 256;
constexpr int city_map_levels = 6;         // z = 0 (top) to 5 (ground)
constexpr std::uint32_t city_map_version = 331;
constexpr std::size_t city_map_header_size = 28;
constexpr std::size_t city_map_base_table_size = 4u * city_map_side * city_map_side;
constexpr std::size_t city_map_block_record_size = 8;
constexpr std::size_t city_map_object_record_size = 14;
constexpr std::size_t city_map_location_data_size = 108;
constexpr std::size_t city_map_district_record_size = 35;
constexpr std::size_t city_map_district_name_size = 30;
// The game's own files are well under a megabyte; anything far larger is not a
// city map and is refused before it is read into memory.
constexpr std::uintmax_t city_map_file_limit = 64u * 1024 * 1024;

enum class BlockType : std::uint8_t {
    air = 0,
    water = 1,
    road = 2,
    pavement = 3,
    field = 4,
    building = 5,
    unknown6 = 6,
    unknown7 = 7,
};

struct Block {
    std::uint16_t type_map = 0;    // bits 0-3 arrows, 4-6 type, 7 flat, 8-13 slope
    std::uint8_t type_map_ext = 0; // bit 7 railway
    std::uint8_t left = 0, right = 0, top = 0, bottom = 0, lid = 0; // face numbers, 0 = none

    BlockType type() const { return static_cast<BlockType>((type_map >> 4) & 0x7); }
    std::uint8_t arrows() const { return type_map & 0xF; }
    bool flat() const { return (type_map & 0x80) != 0; }
    std::uint8_t slope() const { return (type_map >> 8) & 0x3F; }
    bool railway() const { return (type_map_ext & 0x80) != 0; }
};

// One map square. `blocks[i]` is the block number at level i above the ground
// (i = 0 is the ground, z = 5); levels at and above `count` are empty air.
struct Column {
    std::uint8_t count = 0;
    std::array<std::uint16_t, city_map_levels> blocks{};
};

struct District {
    std::uint8_t x = 0, y = 0, w = 0, h = 0, sample = 0;
    std::string name; // bytes up to the first NUL of the 30-byte field
};

struct CityMap {
    std::uint8_t style = 0;
    std::uint8_t sample = 0;
    std::vector<Column> columns; // city_map_side * city_map_side, index y * 256 + x
    std::vector<Block> blocks;
    std::vector<District> districts;

    const Column& column(int x, int y) const { return columns[std::size_t(y) * city_map_side + x]; }
    // The highest block of the square that is not air, with its level above the
    // ground (0 = ground), or nothing when the whole column is air.
    struct TopBlock {
        const Block* block;
        int level;
    };
    std::optional<TopBlock> top_block(int x, int y) const;
};

struct CityMapRead {
    std::optional<CityMap> map;
    std::string error; // set when map is empty: what is wrong with the file

    explicit operator bool() const { return map.has_value(); }
};

// Reads a whole city map file. Every offset, size and block number is checked
// against the file; a damaged file gives an error naming the fault.
CityMapRead read_city_map(const std::string& path);
CityMapRead read_city_map_bytes(std::span<const std::uint8_t> bytes);

} // namespace morvex
