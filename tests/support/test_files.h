/*
 * Gives each test a uniquely named temporary folder and reads and writes files in it byte for
 * byte. A TempDir makes its folder when constructed, hands out paths inside it as strings, and
 * removes the folder with its contents when destroyed, so those paths are good only while it
 * lives.
 */
#pragma once

// Small helpers for tests that work with real files in a private folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace morvex::test {

// A new folder of its own under the system's temporary folder.
inline std::filesystem::path make_temp_folder(const std::string& prefix) {
#ifdef _WIN32
    std::random_device random;
    // When the name is already taken, create_directory returns false without an error, so the loop
    // draws another number; a real error throws instead of looping for ever.
    for (;;) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) return path;
        if (error) throw std::filesystem::filesystem_error("no temporary folder", path, error);
    }
#else
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    return ::mkdtemp(pattern.data());
#endif
}

class TempDir {
public:
    TempDir() : path_(make_temp_folder("morvex-test-")) {}
    ~TempDir() {
        std::error_code ignored;
        // Gives the owner full rights again first, since a folder left read-only by a test could
        // not be emptied. The error_code overloads report failures without throwing from the
        // destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps Windows from turning each LF into CR LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins lines with CR LF after each, as the editor writes them.
inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

} // namespace morvex::test
