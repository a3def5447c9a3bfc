// Black-box tests of morvex2-cli render-map.
#include <cstdint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../citymap/city_map_writer.h"
#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::quoted;
using testing::HasSubstr;

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(bytes.at(at + i));
    return v;
}

std::uint32_t be32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(bytes.at(at + i));
    return v;
}

class RenderMapCliTest : public testing::Test {
protected:
    void SetUp() override {
        test::CityMapWriter writer;
        const auto road = writer.add_block(test::cmp_block(test::cmp_road));
        const auto building = writer.add_block(test::cmp_block(test::cmp_building));
        writer.fill(writer.add_column({road}));
        writer.fill_rect(20, 20, 10, 10, writer.add_column({road, building, building}));
        test::write_bytes(dir.file("NYC.CMP"), writer.bytes());
    }
    std::string map() const { return quoted(dir.file("NYC.CMP")); }
    test::TempDir dir;
};

TEST_F(RenderMapCliTest, WritesA512PixelBitmap) {
    const test::CliRun run = test::run_cli("render-map " + map() + " " + quoted(dir.file("nyc.cmp.bmp")), dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string bmp = test::read_bytes(dir.file("nyc.cmp.bmp"));
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(bmp, 18), 512u); // width
    EXPECT_EQ(le32(bmp, 22), 512u); // height (bottom-up)
}

TEST_F(RenderMapCliTest, WritesPngWhenTheNameEndsInPng) {
    const test::CliRun run = test::run_cli("render-map " + map() + " " + quoted(dir.file("city.PNG")), dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string png = test::read_bytes(dir.file("city.PNG"));
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(be32(png, 16), 512u);
    EXPECT_EQ(be32(png, 20), 512u);
}

TEST_F(RenderMapCliTest, ADamagedMapFailsWithItsFault) {
    std::string file = test::read_bytes(dir.file("NYC.CMP"));
    test::CityMapWriter::poke32(file, test::cmp_base_at(7, 8), 99999);
    test::write_bytes(dir.file("BAD.CMP"), file);
    const test::CliRun run =
        test::run_cli("render-map " + quoted(dir.file("BAD.CMP")) + " " + quoted(dir.file("out.bmp")), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("BAD.CMP: the base table entry of square (7, 8) points at byte 99999"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
}

TEST_F(RenderMapCliTest, AnUnwritableOutputFails) {
    const test::CliRun run = test::run_cli("render-map " + map() + " " + quoted(dir.file("no/such/x.bmp")), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write"));
}

// The bytes reach the disk only when the file is closed: a full disk must still
// fail the command, for PNG as for BMP.
TEST_F(RenderMapCliTest, AFullDiskFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", dir.file("full.png"));
    for (const std::string& out : {std::string("/dev/full"), dir.file("full.png")}) {
        const test::CliRun run = test::run_cli("render-map " + map() + " " + quoted(out), dir);
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_EQ(run.err, "render-map: cannot write " + out + "\n");
    }
}

// File names and devices of POSIX systems.
#ifndef _WIN32
// File names are bytes: one that is not UTF-8 names the file written.
TEST_F(RenderMapCliTest, WritesUnderTheExactNameGiven) {
    const std::string name = "caf\xe9.bmp";
    const test::CliRun run = test::run_cli("render-map " + map() + " " + quoted(dir.file(name)), dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::read_bytes(dir.file(name)).substr(0, 2), "BM");
}

TEST_F(RenderMapCliTest, WritesToStandardOutput) {
    const test::CliRun run = test::run_cli("render-map " + map() + " /dev/stdout", dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const test::CliRun to_file = test::run_cli("render-map " + map() + " " + quoted(dir.file("a.bmp")), dir);
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(run.out, test::read_bytes(dir.file("a.bmp")));
}
#endif

TEST_F(RenderMapCliTest, WrongArgumentsShowTheUsage) {
    for (const std::string& args : {std::string("render-map"), "render-map " + map(),
                                    "render-map " + map() + " a.bmp extra"}) {
        const test::CliRun run = test::run_cli(args, dir);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_THAT(run.err, HasSubstr("usage: morvex2-cli render-map MAP.CMP OUT.bmp")) << args;
    }
}

} // namespace
} // namespace morvex
