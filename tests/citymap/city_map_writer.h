#pragma once

// Writes small city map files for tests, benchmarks and the fuzzer's seeds, in
// the game's layout: header, base table, columns, blocks, object positions,
// route data, location data, navigation data. Plain C++ so that any test
// program can use it without linking the reader.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex::test {

enum CmpType : int { cmp_air = 0, cmp_water = 1, cmp_road = 2, cmp_pavement = 3, cmp_field = 4,
                     cmp_building = 5 };

struct CmpBlock {
    std::uint16_t type_map = 0;
    std::uint8_t type_map_ext = 0;
    std::array<std::uint8_t, 5> faces{}; // left, right, top, bottom, lid
};

inline CmpBlock cmp_block(int type, std::uint8_t ext = 0, std::uint16_t other_bits = 0) {
    CmpBlock block;
    block.type_map = std::uint16_t(((type & 0x7) << 4) | other_bits);
    block.type_map_ext = ext;
    block.faces = {1, 2, 3, 4, 5};
    return block;
}

class CityMapWriter {
public:
    static constexpr int side = 256;

    // A new map has block 0 (air) and column 0 (no blocks) under every square.
    CityMapWriter() : base_(side * side, 0) {
        add_block(cmp_block(cmp_air));
        add_column({});
    }

    std::uint16_t add_block(const CmpBlock& block) {
        blocks_.push_back(block);
        return std::uint16_t(blocks_.size() - 1);
    }

    // Blocks from the ground up; returns the column's byte offset.
    std::uint32_t add_column(const std::vector<std::uint16_t>& blocks_from_ground) {
        return add_raw_column(std::uint16_t(6 - blocks_from_ground.size()), blocks_from_ground);
    }
    // A column with any height field, for damaged files.
    std::uint32_t add_raw_column(std::uint16_t height, const std::vector<std::uint16_t>& numbers) {
        const auto offset = std::uint32_t(columns_.size());
        put16(columns_, height);
        for (std::uint16_t number : numbers) put16(columns_, number);
        return offset;
    }

    void set_square(int x, int y, std::uint32_t column_offset) { base_[y * side + x] = column_offset; }
    void fill(std::uint32_t column_offset) { base_.assign(side * side, column_offset); }
    void fill_rect(int x0, int y0, int w, int h, std::uint32_t column_offset) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set_square(x, y, column_offset);
    }

    void add_district(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t h,
                      std::uint8_t district_sample, const std::string& name) {
        std::string record;
        for (std::uint8_t b : {x, y, w, h, district_sample}) record.push_back(char(b));
        std::string field = name.substr(0, 30);
        field.resize(30, '\0');
        districts_ += record + field;
    }

    std::uint32_t version = 331;
    std::uint8_t style = 1;
    std::uint8_t sample = 2;
    std::string object_positions; // whole 14-byte records
    std::string routes;
    std::string location_data = std::string(108, '\x07');

    std::string bytes() const {
        std::string blocks;
        for (const CmpBlock& block : blocks_) {
            put16(blocks, block.type_map);
            blocks.push_back(char(block.type_map_ext));
            for (std::uint8_t face : block.faces) blocks.push_back(char(face));
        }
        std::string out;
        put32(out, version);
        out.push_back(char(style));
        out.push_back(char(sample));
        put16(out, 0);
        put32(out, std::uint32_t(routes.size()));
        put32(out, std::uint32_t(object_positions.size()));
        put32(out, std::uint32_t(columns_.size()));
        put32(out, std::uint32_t(blocks.size()));
        put32(out, std::uint32_t(districts_.size()));
        for (std::uint32_t offset : base_) put32(out, offset);
        return out + columns_ + blocks + object_positions + routes + location_data + districts_;
    }

    static void put16(std::string& out, std::uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    }
    static void put32(std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    }
    // Overwrites a little-endian u32 in a finished file (header fields, base entries).
    static void poke32(std::string& file, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = char((v >> (8 * i)) & 0xFF);
    }

private:
    std::vector<std::uint32_t> base_;
    std::string columns_;
    std::vector<CmpBlock> blocks_;
    std::string districts_;
};

// Header field offsets, for tests that damage a finished file.
constexpr std::size_t cmp_version_at = 0;
constexpr std::size_t cmp_column_size_at = 16;
constexpr std::size_t cmp_block_size_at = 20;
constexpr std::size_t cmp_district_size_at = 24;
constexpr std::size_t cmp_base_at(int x, int y) { return 28 + 4 * std::size_t(y * 256 + x); }

} // namespace morvex::test
