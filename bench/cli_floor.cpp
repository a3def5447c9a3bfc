// The floor the CLI commands are set against: a plain C++ program that does
// the least any of them does with a mission file. It reads the file, splits it
// into lines at each CR LF, makes one pass over every byte of every line, and
// writes its output to standard output:
//   cli_floor file FILE TAG    the whole file again (what an edit writes)
//   cli_floor level FILE TAG   the lines of level TAG up to its first "-1",
//                              one a line (what a listing of its objects writes)
//   cli_floor check FILE TAG   one line of counts (what a clean check writes)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for a file of `size` bytes. A big file's bytes go into memory the
// system may hand over in pages of 2 MB, one fault each instead of one for
// every 4 kB, as the tool reads a big file: by the same rule (a block laid at
// a 2 MB boundary, rounded up to whole large pages when that adds at most a
// sixteenth of the file), so that reading costs the floor no more than it
// costs the tool.
char* room_for(size_t size) {
    constexpr size_t large = size_t{2} << 20;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const auto round_up = [](size_t n, size_t unit) { return (n + unit - 1) / unit * unit; };
    size_t room = round_up(size, large);
    if (room - size > size / 16) {
        if (size < large) return new char[size ? size : 1];
        room = round_up(size, page);
    }
    void* mapped = ::mmap(nullptr, room + large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* block = reinterpret_cast<char*>(round_up(reinterpret_cast<size_t>(mapped), large));
    ::madvise(block, room, MADV_HUGEPAGE);
    return block;   // the program ends with it in use: nothing to give back
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string_view mode = argv[1];
    // One read into a buffer of the file's size.
    std::FILE* in = std::fopen(argv[2], "rb");
    if (!in) return 1;
    struct stat st {};
    if (::fstat(::fileno(in), &st) != 0) return 1;
    const auto size = static_cast<size_t>(st.st_size);
    char* room = room_for(size);
    if (!room) return 1;
    const bool read = std::fread(room, 1, size, in) == size;
    std::fclose(in);
    if (!read) return 1;
    const std::string_view bytes(room, size);

    // A line is 8 bytes in the table, its start and size, as in the tool's
    // line table. Room for every line there can be, untouched where there
    // are fewer: no copies as the table grows.
    struct Line {
        std::uint32_t start, size;
    };
    std::vector<Line> table;
    table.reserve(size / 2 + 1);
    for (size_t pos = 0; pos < bytes.size();) {
        size_t end = bytes.find('\r', pos);
        if (end == std::string_view::npos) end = bytes.size();
        table.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end - pos)});
        pos = end + 2;
    }
    const auto line = [&](size_t i) { return bytes.substr(table[i].start, table[i].size); };

    // The pass: every byte of every line looked at once, and the level found.
    const std::string_view tag = argv[3];
    size_t brackets = 0, level = table.size();
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string_view text = line(i);
        brackets += static_cast<size_t>(std::count(text.begin(), text.end(), '('));
        if (level == table.size() && text == tag) level = i;
    }

    // Lines that change on the way out (a listing's line ends) go through one
    // buffer of its own in large pieces, as the tool writes: copying the
    // lines in is the work, not a call for each.
    static char out_buffer[1 << 18];
    size_t fill = 0;
    bool ok = true;
    auto put = [&](const char* text, size_t n) {
        if (sizeof out_buffer - fill < n) {
            ok = std::fwrite(out_buffer, 1, fill, stdout) == fill && ok;
            fill = 0;
        }
        std::memcpy(out_buffer + fill, text, n);
        fill += n;
    };
    if (mode == "file") {
        // The lines and their line ends follow one another in the buffer, as
        // the file's bytes: written in one piece, as the tool writes a run of
        // lines that lie together in its store.
        ok = std::fwrite(room, 1, size, stdout) == size;
    } else if (mode == "level") {
        for (size_t i = level + 1; i < table.size() && line(i) != "-1"; ++i) {
            put(line(i).data(), line(i).size());
            put("\n", 1);
        }
    } else if (mode == "check") {
        char counts[64];
        const int n = std::snprintf(counts, sizeof counts, "%zu brackets, %zu lines\n", brackets, table.size());
        put(counts, static_cast<size_t>(n));
    } else {
        return 2;
    }
    ok = std::fwrite(out_buffer, 1, fill, stdout) == fill && ok;
    return std::fflush(stdout) == 0 && ok ? 0 : 1;
}
