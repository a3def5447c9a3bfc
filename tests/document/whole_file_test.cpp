#include <gtest/gtest.h>

#include "file_system.h"
#include "test_files.h"

namespace morvex {
namespace {

struct WholeCase {
    std::size_t size;
    std::int64_t cap;
    bool read;
};

TEST(ReadWholeFile, ReadsUpToTheCapAndRefusesBeyondIt) {
    const WholeCase cases[] = {
        {0, 10, true}, {10, 10, true}, {11, 10, false}, {100000, 100000, true}, {100001, 100000, false},
    };
    for (const WholeCase& c : cases) {
        test::TempDir dir;
        std::string bytes(c.size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        test::write_bytes(dir.file("f"), bytes);
        std::string got = "left over";
        fs::FileStatus status;
        const fs::Error error = fs::read_whole_file(dir.file("f"), c.cap, got, status);
        EXPECT_EQ(error.code, c.read ? fs::Errc::none : fs::Errc::too_large) << c.size << " of " << c.cap;
        EXPECT_EQ(got, c.read ? bytes : std::string()) << c.size << " of " << c.cap;
    }
}

// A file whose size says nothing of its contents (the system's own files give
// 0) is read to its end, and still only as far as the cap.
TEST(ReadWholeFile, AFileLongerThanItsSizeIsReadToItsEndWithinTheCap) {
    std::string whole;
    fs::FileStatus status;
    ASSERT_FALSE(fs::read_whole_file("/proc/self/maps", 1 << 24, whole, status));
    ASSERT_EQ(status.identity.size, 0);
    EXPECT_GT(whole.size(), 100u);
    EXPECT_NE(whole.find("[stack]"), std::string::npos);
    std::string cut;
    EXPECT_EQ(fs::read_whole_file("/proc/self/maps", 100, cut, status).code, fs::Errc::too_large);
    EXPECT_TRUE(cut.empty());
}

} // namespace
} // namespace morvex
