// The floor the CLI commands are set against: a plain C++ program that does
// the least any of them does with a mission file. It reads the file, splits it
// into lines at each CR LF, makes one pass over every byte of every line, and
// writes its output to standard output:
//   cli_floor file FILE TAG    the whole file again (what an edit writes)
//   cli_floor level FILE TAG   the lines of level TAG up to its first "-1",
//                              one a line (what a listing of its objects writes)
//   cli_floor check FILE TAG   one line of counts (what a clean check writes)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string_view mode = argv[1];
    // One read into a buffer of the file's size.
    std::FILE* in = std::fopen(argv[2], "rb");
    if (!in) return 1;
    struct stat st {};
    if (::fstat(::fileno(in), &st) != 0) return 1;
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    const bool read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    std::fclose(in);
    if (!read) return 1;

    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t end = bytes.find('\r', pos);
        if (end == std::string::npos) end = bytes.size();
        lines.emplace_back(bytes.data() + pos, end - pos);
        pos = end + 2;
    }

    // The pass: every byte of every line looked at once, and the level found.
    const std::string_view tag = argv[3];
    size_t brackets = 0, level = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        brackets += static_cast<size_t>(std::count(lines[i].begin(), lines[i].end(), '('));
        if (level == lines.size() && lines[i] == tag) level = i;
    }

    // Written through one buffer of standard output, line by line.
    static char out_buffer[1 << 16];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    bool ok = true;
    if (mode == "file") {
        for (std::string_view line : lines)
            ok = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                 std::fputs("\r\n", stdout) >= 0 && ok;
    } else if (mode == "level") {
        for (size_t i = level + 1; i < lines.size() && lines[i] != "-1"; ++i)
            ok = std::fwrite(lines[i].data(), 1, lines[i].size(), stdout) == lines[i].size() &&
                 std::fputc('\n', stdout) != EOF && ok;
    } else if (mode == "check") {
        ok = std::printf("%zu brackets, %zu lines\n", brackets, lines.size()) > 0;
    } else {
        return 2;
    }
    return std::fflush(stdout) == 0 && ok ? 0 : 1;
}
