// morvex2-cli starts without the windowing libraries: it links no Qt module at
// all, so a script that runs it many times pays no GUI start-up. Nor does it
// load libpng (and zlib under it) at start: only render-map writes a PNG, and
// it loads the library then.
#include <array>
#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace morvex {
namespace {

std::string dynamic_libraries(const std::string& program) {
    std::string out;
    FILE* pipe = ::popen(("ldd '" + program + "' 2>&1").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
    ::pclose(pipe);
    return out;
}

TEST(CliLinks, NoQtLibrary) {
    const std::string libraries = dynamic_libraries(MORVEX_CLI);
    ASSERT_THAT(libraries, testing::HasSubstr("libc.so")) << "ldd did not list the libraries";
    EXPECT_THAT(libraries, testing::Not(testing::HasSubstr("libQt"))) << libraries;
#ifdef MORVEX_PNG_AT_RUN_TIME
    EXPECT_THAT(libraries, testing::Not(testing::HasSubstr("libpng"))) << libraries;
    EXPECT_THAT(libraries, testing::Not(testing::HasSubstr("libz."))) << libraries;
#endif
}

} // namespace
} // namespace morvex
