// What the file layer builds on its own functions, the same on every system.
#include "file_system.h"

#include <algorithm>

namespace morvex::fs {

const char* kind_name(FileKind kind) {
    switch (kind) {
    case FileKind::folder: return "a folder";
    case FileKind::fifo: return "a FIFO";
    case FileKind::character_device: return "a character device";
    case FileKind::block_device: return "a block device";
    case FileKind::socket: return "a socket";
    default: return "not a regular file";
    }
}

Error read_whole_file(const std::string& path, std::int64_t cap, std::string& bytes, FileStatus& status) {
    bytes.clear();
    File file;
    if (Error error = open_to_read(path, file, status)) return error;
    if (status.identity.size > cap) return {Errc::too_large, {}};
    // Room for the size the file had when opened, and one byte more, so that
    // the read that finds the end needs no room of its own.
    const auto limit = static_cast<std::size_t>(cap);
    bytes.resize(static_cast<std::size_t>(status.identity.size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit) break;
            bytes.resize(std::min(limit + 1, std::max<std::size_t>(have * 2, 4096)));
        }
        Error error;
        const long got = file.read(bytes.data() + have, bytes.size() - have, error);
        if (got < 0) {
            bytes.clear();
            return error;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > limit) {
        bytes.clear();
        return {Errc::too_large, {}};
    }
    bytes.resize(have);
    return {};
}

} // namespace morvex::fs
