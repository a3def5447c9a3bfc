// The reading's sixteen-bytes-at-a-time searches against the plain rule, on
// texts of every length around the blocks' size and at every offset of a
// buffer, so that a mark just before or after a line's end, or in the bytes
// the last block reads over again, counts only where it lies.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "byte_scan.h"

namespace morvex {
namespace {

TEST(ByteScan, LineEndAndMarksFollowThePlainRule) {
    std::mt19937 random(26);
    const std::string alphabet = "x\r{[ \n";
    for (int round = 0; round < 20000; ++round) {
        std::string buffer(80, 'x');
        for (char& c : buffer)
            if (random() % 6 == 0) c = alphabet[random() % alphabet.size()];
        const size_t from = random() % 8;
        const size_t n = random() % (buffer.size() - from);
        const char* p = buffer.data() + from;

        size_t end = n;
        bool marked = false;
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == '\r') {
                end = i;
                break;
            }
            if (p[i] == '{' || p[i] == '[') marked = true;
        }
        bool found_marked = false;
        ASSERT_EQ(byte_scan::line_end(p, n, found_marked), end) << buffer.substr(from, n);
        ASSERT_EQ(found_marked, marked) << buffer.substr(from, n);
        bool kept = true; // set marks are never cleared
        byte_scan::line_end(p, n, kept);
        ASSERT_TRUE(kept);

        const std::string_view text(p, n);
        const bool holds = text.find('{') != std::string_view::npos || text.find('[') != std::string_view::npos;
        ASSERT_EQ(byte_scan::holds_either(text, '{', '['), holds) << text;
    }
}

} // namespace
} // namespace morvex
