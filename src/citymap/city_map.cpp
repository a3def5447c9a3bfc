/*
 * Turns the bytes of a city map file into a CityMap, or into a message saying what is wrong with
 * them. The path version loads the file and hands its bytes to the byte version, which checks the
 * length and version, has the section offsets worked out and checked against the file size, then
 * decodes blocks, columns and districts in that order. Blocks come before columns because each
 * block number in a column is checked against the block count. Checks return an empty optional for
 * success and a message for a fault, and the first fault ends the read.
 */
#include "city_map.h"

#include <string>

#include "file_system.h"

namespace morvex {

namespace {

// The file's sections, in the order the game writes them.
struct Layout {
    // Offsets count from the start of the file. The location data has no size field here because
    // its length is a constant.
    std::uint64_t column_offset = 0, column_size = 0;
    std::uint64_t block_offset = 0, block_size = 0;
    std::uint64_t object_offset = 0, object_size = 0;
    std::uint64_t route_offset = 0, route_size = 0;
    std::uint64_t location_offset = 0;
    std::uint64_t district_offset = 0, district_size = 0;
    std::uint64_t end = 0;
};

// Views the bytes without owning them, so the buffer must outlive the reader. Numbers are put
// together low byte first, whatever the byte order of the machine.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Callers check the range first; these never read outside `bytes_`.
    std::uint8_t u8(std::uint64_t at) const { return bytes_[at]; }
    std::uint16_t u16(std::uint64_t at) const {
        return std::uint16_t(bytes_[at] | (bytes_[at + 1] << 8));
    }
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    std::uint32_t u32(std::uint64_t at) const {
        return std::uint32_t(bytes_[at]) | (std::uint32_t(bytes_[at + 1]) << 8) |
               (std::uint32_t(bytes_[at + 2]) << 16) | (std::uint32_t(bytes_[at + 3]) << 24);
    }
    std::uint64_t size() const { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

std::string square_name(int x, int y) {
    return "square (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

CityMapRead failure(std::string message) { return CityMapRead{std::nullopt, std::move(message)}; }

// A size of 0 passes and means an empty section. With 8-byte records, 40 passes as five records
// and 44 is refused, having 4 bytes left over.
std::optional<std::string> check_record_size(const char* section, std::uint64_t size,
                                             std::size_t record) {
    if (size % record == 0) return std::nullopt;
    return std::string("the ") + section + " size " + std::to_string(size) +
           " is not a whole number of " + std::to_string(record) + "-byte records";
}

// Works out where each section starts from the header's sizes and checks that
// the file holds them all. Sizes are added in 64 bits, so no header can wrap.
std::optional<std::string> lay_out(const Reader& in, Layout& layout) {
    // These reads reach byte 27, so the caller must already have made sure of the 28-byte header.
    layout.route_size = in.u32(8);
    layout.object_size = in.u32(12);
    layout.column_size = in.u32(16);
    layout.block_size = in.u32(20);
    layout.district_size = in.u32(24);
    if (auto bad = check_record_size("block data", layout.block_size, city_map_block_record_size))
        return bad;
    if (auto bad = check_record_size("object position data", layout.object_size,
                                     city_map_object_record_size))
        return bad;
    if (auto bad = check_record_size("navigation data", layout.district_size,
                                     city_map_district_record_size))
        return bad;
    // Always 28 + 262144 = 262172. Each later section starts where the one before it ends, so the
    // order of these sums is the file's layout.
    layout.column_offset = city_map_header_size + city_map_base_table_size;
    layout.block_offset = layout.column_offset + layout.column_size;
    layout.object_offset = layout.block_offset + layout.block_size;
    layout.route_offset = layout.object_offset + layout.object_size;
    layout.location_offset = layout.route_offset + layout.route_size;
    layout.district_offset = layout.location_offset + city_map_location_data_size;
    layout.end = layout.district_offset + layout.district_size;
    if (in.size() < layout.column_offset)
        return "the file is " + std::to_string(in.size()) +
               " bytes long, too short for the header and the base table (" +
               std::to_string(layout.column_offset) + " bytes)";
    // Past this check every section lies wholly inside the file, which is what lets the block and
    // district loops read without checks of their own.
    if (in.size() < layout.end)
        return "the file is truncated: it is " + std::to_string(in.size()) +
               " bytes long, but the section sizes in its header need " +
               std::to_string(layout.end) + " bytes";
    return std::nullopt;
}

void read_blocks(const Reader& in, const Layout& layout, CityMap& map) {
    const std::uint64_t count = layout.block_size / city_map_block_record_size;
    map.blocks.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = layout.block_offset + i * city_map_block_record_size;
        Block& block = map.blocks[i];
        block.type_map = in.u16(at);
        block.type_map_ext = in.u8(at + 2);
        block.left = in.u8(at + 3);
        block.right = in.u8(at + 4);
        block.top = in.u8(at + 5);
        block.bottom = in.u8(at + 6);
        block.lid = in.u8(at + 7);
    }
}

std::optional<std::string> read_column(const Reader& in, const Layout& layout,
                                       const CityMap& map, int x, int y, Column& column) {
    // The table holds one 4-byte entry per square, row by row: square (3, 2) has its entry at 28 +
    // 4 * (2 * 256 + 3) = 2088.
    const std::uint64_t base_at = city_map_header_size + 4u * (std::uint64_t(y) * city_map_side + x);
    const std::uint64_t offset = in.u32(base_at);
    // The offset counts from the start of the column data. Held in 64 bits, even the largest entry
    // plus 2 can't wrap round and pass.
    if (offset + 2 > layout.column_size)
        return "the base table entry of " + square_name(x, y) + " points at byte " +
               std::to_string(offset) + ", beyond the column data of " +
               std::to_string(layout.column_size) + " bytes";
    const std::uint64_t at = layout.column_offset + offset;
    const std::uint16_t height = in.u16(at);
    // A greater height would make the count below negative.
    if (height > city_map_levels)
        return "the column of " + square_name(x, y) + " (column byte " + std::to_string(offset) +
               ") has height " + std::to_string(height) + ", above 6";
    // The height counts the empty levels at the top, so a height of 2 leaves 4 block numbers and
    // the column takes 2 + 2 * 4 = 10 bytes.
    const int count = city_map_levels - height;
    if (offset + 2 + 2u * count > layout.column_size)
        return "the column of " + square_name(x, y) + " (column byte " + std::to_string(offset) +
               ") runs past the end of the column data of " +
               std::to_string(layout.column_size) + " bytes";
    column.count = std::uint8_t(count);
    // Block numbers are stored from the ground up, so index 0 is z = 5.
    for (int i = 0; i < count; ++i) {
        const std::uint16_t number = in.u16(at + 2 + 2u * i);
        // top_block indexes the blocks with these numbers unchecked, so none past the end may get
        // through.
        if (number >= map.blocks.size())
            return "the column of " + square_name(x, y) + " names block " +
                   std::to_string(number) + " at level z = " + std::to_string(5 - i) +
                   ", beyond the block data of " + std::to_string(map.blocks.size()) +
                   " blocks";
        column.blocks[i] = number;
    }
    return std::nullopt;
}

std::optional<std::string> read_columns(const Reader& in, const Layout& layout, CityMap& map) {
    map.columns.resize(std::size_t(city_map_side) * city_map_side);
    for (int y = 0; y < city_map_side; ++y)
        for (int x = 0; x < city_map_side; ++x)
            if (auto bad = read_column(in, layout, map, x, y, map.columns[y * city_map_side + x]))
                return bad;
    return std::nullopt;
}

void read_districts(const Reader& in, const Layout& layout, CityMap& map) {
    const std::uint64_t count = layout.district_size / city_map_district_record_size;
    map.districts.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = layout.district_offset + i * city_map_district_record_size;
        District& district = map.districts[i];
        district.x = in.u8(at);
        district.y = in.u8(at + 1);
        district.w = in.u8(at + 2);
        district.h = in.u8(at + 3);
        district.sample = in.u8(at + 4);
        // A name filling all 30 bytes needs no NUL and is kept whole.
        for (std::size_t j = 0; j < city_map_district_name_size; ++j) {
            const std::uint8_t c = in.u8(at + 5 + j);
            if (c == 0) break;
            district.name.push_back(char(c));
        }
    }
}

} // namespace

// Searches downwards from the highest stored level; a column with a count of 0 gives nothing at
// once. The returned pointer leads into this map's blocks and is good only while they stay in
// place. The co-ordinates aren't checked and must be 0 to 255.
std::optional<CityMap::TopBlock> CityMap::top_block(int x, int y) const {
    const Column& square = column(x, y);
    for (int level = square.count - 1; level >= 0; --level) {
        const Block& block = blocks[square.blocks[level]];
        if (block.type() != BlockType::air) return TopBlock{&block, level};
    }
    return std::nullopt;
}

CityMapRead read_city_map_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return failure("the file is empty");
    if (bytes.size() < city_map_header_size)
        return failure("the file is " + std::to_string(bytes.size()) +
                       " bytes long, too short for the 28-byte header");
    const Reader in(bytes);
    const std::uint32_t version = in.u32(0);
    if (version != city_map_version)
        return failure("the header gives version " + std::to_string(version) +
                       "; the game's city map files are version 331");
    Layout layout;
    // Must come before any section is read, since the readers below rely on its offsets and range
    // checks.
    if (auto bad = lay_out(in, layout)) return failure(*bad);
    CityMap map;
    map.style = in.u8(4);
    map.sample = in.u8(5);
    read_blocks(in, layout, map);
    // A bad column drops the whole map, so a caller never gets a partly filled one.
    if (auto bad = read_columns(in, layout, map)) return failure(*bad);
    read_districts(in, layout, map);
    return CityMapRead{std::move(map), {}};
}

CityMapRead read_city_map(const std::string& path) {
    std::string bytes;
    fs::FileStatus status;
    if (const fs::Error error = fs::read_whole_file(path, city_map_file_limit, bytes, status)) {
        if (error.code == fs::Errc::too_large)
            return failure("the file is " + std::to_string(status.identity.size) + " bytes long, far larger than a city map");
        if (error.code == fs::Errc::not_regular) return failure(std::string("cannot read the file: it is ") + fs::kind_name(status.kind));
        return failure("cannot read the file: " + error.detail);
    }
    // The result holds copies of everything it needs, so the local buffer can go when this
    // returns.
    const auto* start = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return read_city_map_bytes(std::span<const std::uint8_t>(start, bytes.size()));
}

} // namespace morvex
