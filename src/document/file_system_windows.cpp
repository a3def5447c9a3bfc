// The file layer on Windows. The program holds names as UTF-8; they become
// UTF-16 here, once, for the wide-character calls. A file is opened with share
// modes that let other programs read it (and rename or delete it) while it is
// open, a finished copy replaces the file with ReplaceFileW, which keeps the
// replaced file's attributes and permissions (its ACL), and a file's identity
// is its volume and file index from GetFileInformationByHandle.
#include "file_system.h"

#include <algorithm>
#include <random>
#include <windows.h>

namespace morvex::fs {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Errc code_of(DWORD err) {
    switch (err) {
    case ERROR_SUCCESS: return Errc::none;
    // A missing folder on the way is a missing name, as on POSIX systems.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_NO_UNICODE_TRANSLATION: return Errc::not_found;
    case ERROR_DIRECTORY: return Errc::not_a_folder;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return Errc::access_denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_BUSY: return Errc::busy;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return Errc::no_space;
    case ERROR_WRITE_PROTECT: return Errc::read_only;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Errc::exists;
    case ERROR_NOT_SAME_DEVICE: return Errc::cross_device;
    case ERROR_CANT_RESOLVE_FILENAME: return Errc::link_loop;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return Errc::name_too_long;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return Errc::not_supported;
    default: return Errc::io;
    }
}

std::string utf8(const wchar_t* text, int length) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The system's own words for an error, in UTF-8, without the line end.
std::string words_of(DWORD err) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = length ? utf8(text, static_cast<int>(length)) : "error " + std::to_string(err);
    if (text) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

Error error_of(DWORD err) {
    if (err == ERROR_SUCCESS) return {};
    return {code_of(err), words_of(err)};
}

Error last_error() {
    const DWORD err = ::GetLastError();
    return error_of(err ? err : ERROR_GEN_FAILURE);
}

// A UTF-8 name as the system's calls take it. Invalid UTF-8 names no file.
bool to_wide(const std::string& path, std::wstring& out) {
    out.clear();
    if (path.empty()) return true;
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                           nullptr, 0);
    if (size <= 0) return false;
    out.resize(static_cast<size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), out.data(), size);
    return true;
}

HANDLE handle_of(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// 100 ns steps since 1601 to ns since 1970.
std::int64_t unix_ns(FILETIME time) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - 116444736000000000LL) * 100;
}

std::uint32_t mode_of(DWORD attributes) {
    std::uint32_t mode = attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) mode |= 0111;
    return mode;
}

Error status_of_handle(HANDLE handle, FileStatus& out) {
    out = FileStatus{};
    switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR: out.kind = FileKind::character_device; return {};
    case FILE_TYPE_PIPE: out.kind = FileKind::fifo; return {};
    case FILE_TYPE_DISK: break;
    default: out.kind = FileKind::other; return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return last_error();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        const bool link = ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)) &&
                          (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
        out.kind = link ? FileKind::symbolic_link : FileKind::other;
    } else {
        out.kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::folder : FileKind::regular;
    }
    out.identity.device = info.dwVolumeSerialNumber;
    out.identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.identity.size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.identity.modified_ns = unix_ns(info.ftLastWriteTime);
    out.links = info.nNumberOfLinks;
    out.mode = mode_of(info.dwFileAttributes);
    return {};
}

// Opens a name for its status only (no reading or writing, sharing all).
HANDLE open_for_status(const std::wstring& name, bool follow_links) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!follow_links) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING, flags, nullptr);
}

Error status_of_name(const std::string& path, FileStatus& out, bool follow_links) {
    std::wstring name;
    if (!to_wide(path, name)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    HANDLE handle = open_for_status(name, follow_links);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    const Error error = status_of_handle(handle, out);
    ::CloseHandle(handle);
    return error;
}

// Status of a freshly opened handle; only a regular file is kept open.
Error keep_if_regular(HANDLE handle, File& file, FileStatus& status) {
    File opened(value_of(handle));
    if (Error error = opened.status(status)) return error;
    if (status.kind != FileKind::regular) return {Errc::not_regular, {}};
    file = std::move(opened);
    return {};
}

// Before a name is opened: a folder, a device or a pipe is refused by kind
// (opening a device such as CON or a pipe could wait, or take the console).
bool refused_by_kind(const std::wstring& name, FileStatus& status) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        status = FileStatus{};
        status.kind = FileKind::folder;
        return true;
    }
    // Names of the device space (\\.\pipe\x, CON, NUL, COM1) have no
    // attributes of a file; a name that is simply missing says so.
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
    HANDLE handle = open_for_status(name, true);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FileStatus found;
    const bool special = !status_of_handle(handle, found) && found.kind != FileKind::regular;
    ::CloseHandle(handle);
    if (special) status = found;
    return special;
}

Error set_attributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic))) return last_error();
    return {};
}

// The full name of an open file or folder, links followed, in the plain form
// (C:\x, \\server\share\x).
Error final_name_of(HANDLE handle, std::string& out) {
    std::wstring final_name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, final_name.data(), static_cast<DWORD>(final_name.size()),
                                               FILE_NAME_NORMALIZED);
    if (length >= final_name.size()) {
        final_name.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, final_name.data(), static_cast<DWORD>(final_name.size()),
                                             FILE_NAME_NORMALIZED);
    }
    const Error failed = length == 0 ? last_error() : Error{};
    if (failed) return failed;
    final_name.resize(length);
    // \\?\C:\x is C:\x; \\?\UNC\server\share is \\server\share.
    if (final_name.rfind(L"\\\\?\\UNC\\", 0) == 0) final_name = L"\\" + final_name.substr(7);
    else if (final_name.rfind(L"\\\\?\\", 0) == 0) final_name = final_name.substr(4);
    out = utf8(final_name.data(), static_cast<int>(final_name.size()));
    return {};
}

} // namespace

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = closed; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::CloseHandle(handle_of(*this));
        handle_ = other.handle_;
        other.handle_ = closed;
    }
    return *this;
}

File::~File() {
    if (is_open()) ::CloseHandle(handle_of(*this));
}

Error File::status(FileStatus& out) const { return status_of_handle(handle_of(*this), out); }

long File::read(char* to, std::size_t most, Error& error) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
    if (!::ReadFile(handle_of(*this), to, want, &got, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return 0;
        error = last_error();
        return -1;
    }
    return static_cast<long>(got);
}

Error File::write_all(std::string_view bytes, std::int64_t at) {
    // A pipe or a console has no offsets: its bytes go in the order given.
    const bool stream = ::GetFileType(handle_of(*this)) != FILE_TYPE_DISK;
    size_t done = 0;
    while (done < bytes.size()) {
        const auto offset = static_cast<std::uint64_t>(at) + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle_of(*this), bytes.data() + done, want, &put, stream ? nullptr : &where))
            return last_error();
        if (put == 0) return error_of(ERROR_WRITE_FAULT);
        done += put;
    }
    return {};
}

Error File::reserve(std::int64_t size) {
    // Room on disk as the file grows to `size`: the new end first (which takes
    // the space), so that the writes that follow cannot run out of it.
    LARGE_INTEGER old_size{};
    if (!::GetFileSizeEx(handle_of(*this), &old_size)) return last_error();
    if (old_size.QuadPart >= size) return {};
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(handle_of(*this), FileEndOfFileInfo, &end, sizeof(end))) return last_error();
    return {};
}

Error File::truncate(std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(handle_of(*this), FileEndOfFileInfo, &end, sizeof(end))) return last_error();
    return {};
}

Error File::sync() { return ::FlushFileBuffers(handle_of(*this)) ? Error{} : last_error(); }

Error File::close() {
    if (!is_open()) return {};
    HANDLE handle = handle_of(*this);
    handle_ = closed;
    return ::CloseHandle(handle) ? Error{} : last_error();
}

Error status_of(const std::string& path, FileStatus& out) { return status_of_name(path, out, false); }

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        // "C:Mission.ini" lies in drive C's current folder.
        if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
        return ".";
    }
    // The root of a drive ("C:\") or of the current drive ("\") keeps its slash.
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) return path.substr(slash + 1);
    // "C:Mission.ini" is Mission.ini in drive C's current folder.
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

std::string path_in(const std::string& folder, const std::string& leaf) {
    const char last = folder.empty() ? '\\' : folder.back();
    return last == '\\' || last == '/' || last == ':' ? folder + leaf : folder + "\\" + leaf;
}

Error resolve_links(const std::string& path, std::string& target) {
    FileStatus status;
    Error error = status_of(path, status);
    if (error.code == Errc::not_found || (!error && status.kind != FileKind::symbolic_link)) {
        target = path;
        return {};
    }
    if (error) return error;
    // A symbolic link: the file it names, in full.
    std::wstring name;
    to_wide(path, name);
    HANDLE handle = open_for_status(name, true);
    if (handle == INVALID_HANDLE_VALUE) {
        // The file it names does not exist (or cannot be reached): the save
        // would not know where to put it.
        return last_error();
    }
    const Error named = final_name_of(handle, target);
    ::CloseHandle(handle);
    return named;
}

Error open_to_read(const std::string& path, File& file, FileStatus& status) {
    std::wstring name;
    if (!to_wide(path, name)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    if (refused_by_kind(name, status)) return {Errc::not_regular, {}};
    // Other programs may go on reading, writing, renaming or deleting it.
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    return keep_if_regular(handle, file, status);
}

Error open_to_write(const std::string& path, File& file, FileStatus& status) {
    std::wstring name;
    if (!to_wide(path, name)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    if (refused_by_kind(name, status)) return {Errc::not_regular, {}};
    // Others may still read it while it is written, and the save may replace
    // it (which needs every open handle to share deleting); a program that has
    // it open for writing makes this fail as busy. A read-only file is refused.
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    if (Error error = keep_if_regular(handle, file, status)) return error;
    // Windows refuses to open a read-only file for writing; a system that
    // opens it anyway (Wine, for an administrator) still must not change it.
    if (!(status.mode & 0222)) {
        file = File();
        return error_of(ERROR_ACCESS_DENIED);
    }
    return {};
}

Error open_stream_to_write(const std::string& path, File& file, FileStatus& status) {
    std::wstring name;
    if (!to_wide(path, name)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    // A regular file (which the caller replaces through a copy) or a folder is
    // only looked at: opening it to write could fail on a file another program
    // holds, or on a read-only one, where a copy can still take its place.
    FileStatus found;
    if (!status_of_name(path, found, true) && (found.kind == FileKind::regular || found.kind == FileKind::folder)) {
        status = found;
        return {};
    }
    // A device or a pipe, opened without creating or waiting for anything.
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    File opened(value_of(handle));
    if (Error error = opened.status(status)) return error;
    file = std::move(opened);
    return {};
}

Error make_copy_beside(const std::string& target, Copy& copy) {
    const std::string folder = folder_of(target);
    const std::string stem = path_in(folder, ".morvex-save-");
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string name = stem;
        for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof(letters) - 1)];
        std::wstring wide_name;
        if (!to_wide(name, wide_name)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
        HANDLE handle = ::CreateFileW(wide_name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return last_error();
        }
        copy.file = File(value_of(handle));
        copy.temp_name = name;
        return {};
    }
    return error_of(ERROR_FILE_EXISTS);
}

Error take_owner_and_mode(Copy& copy, const FileStatus& of) {
    // The owner and the permissions come with ReplaceFileW, from the file the
    // copy replaces; only the read-only mark is the copy's own to set.
    return set_mode(copy, of.mode);
}

std::uint32_t new_file_mode() { return 0666; }

Error set_mode(Copy& copy, std::uint32_t mode) {
    // The copy stays hidden until it is put in place.
    DWORD attributes = FILE_ATTRIBUTE_HIDDEN;
    if (!(mode & 0222)) attributes |= FILE_ATTRIBUTE_READONLY;
    return set_attributes(handle_of(copy.file), attributes);
}

Error place_copy(Copy& copy, const std::string& target, Placing how) {
    std::wstring from, to;
    to_wide(copy.temp_name, from);
    to_wide(target, to);
    // The copy shows as a plain file once it has its name; its read-only mark,
    // if any, stays.
    FILE_BASIC_INFO basic{};
    Error error;
    if (::GetFileInformationByHandleEx(handle_of(copy.file), FileBasicInfo, &basic, sizeof(basic)))
        error = set_attributes(handle_of(copy.file), basic.FileAttributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN));
    if (!error) error = copy.file.sync();
    const Error closed_error = copy.file.close();
    if (!error) error = closed_error;
    if (!error) {
        bool placed = false;
        if (how == Placing::replace) {
            // Keeps the replaced file's ACL, attributes and creation time.
            placed = ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                    nullptr);
            if (!placed) {
                const DWORD err = ::GetLastError();
                // No file to replace (a backup's first save), or a file system
                // without it: the plain replacing rename.
                if (err == ERROR_FILE_NOT_FOUND || err == ERROR_UNABLE_TO_REMOVE_REPLACED || err == ERROR_NOT_SUPPORTED ||
                    err == ERROR_INVALID_FUNCTION || err == ERROR_INVALID_PARAMETER)
                    placed = ::MoveFileExW(from.c_str(), to.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                else
                    ::SetLastError(err);
            }
        } else {
            // Without MOVEFILE_REPLACE_EXISTING it fails on a name taken meanwhile.
            placed = ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        if (!placed) error = last_error();
    }
    if (error) ::DeleteFileW(from.c_str());
    copy.temp_name.clear();
    return error;
}

void discard_copy(Copy& copy) {
    if (!copy.file.is_open()) return;
    copy.file = File();
    if (!copy.temp_name.empty()) {
        std::wstring name;
        if (to_wide(copy.temp_name, name)) ::DeleteFileW(name.c_str());
    }
    copy.temp_name.clear();
}

Error copy_attributes(const File&, Copy&) {
    // ReplaceFileW gives the copy the replaced file's access list, attributes
    // and named streams as it puts it in place: nothing to copy before.
    return {};
}

Error remove_file(const std::string& path) {
    std::wstring name;
    if (!to_wide(path, name)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    // The removal is on disk when the call returns: a folder has nothing to sync.
    return ::DeleteFileW(name.c_str()) ? Error{} : last_error();
}

Error absolute_path(const std::string& path, std::string& out) {
    // The folder's final name (links followed, each name's case as the disk
    // has it, as the folder of any other spelling of the same path gives),
    // then the last part as it is.
    const std::string leaf = leaf_of(path);
    std::wstring folder;
    if (!to_wide(folder_of(path), folder)) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    HANDLE handle = open_for_status(folder, true);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    std::string name;
    const Error error = final_name_of(handle, name);
    ::CloseHandle(handle);
    if (error) return error;
    if (name.back() != '\\') name += '\\';
    out = name + leaf;
    return {};
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    std::wstring pattern;
    if (!to_wide(folder, pattern)) return names;
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(utf8(name.data(), static_cast<int>(name.size())));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::string user_backup_folder(bool make_missing) {
    // The user's local application data folder (%LOCALAPPDATA%, which Windows
    // sets for every session), where the program keeps its other files too.
    const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return {};
    std::wstring base(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), size);
    if (length == 0 || length >= size) return {};
    base.resize(length);
    // Only a full path (C:\... or \\server\...), never one taken from the current folder.
    const bool full = (base.size() >= 3 && base[1] == L':' && (base[2] == L'\\' || base[2] == L'/')) ||
                      base.rfind(L"\\\\", 0) == 0;
    if (!full) return {};
    while (base.size() > 3 && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    // When asked, the folder and any folder above it that is missing are made (the parts
    // that exist, the drive's or the share's root among them, refuse to be
    // made again; what counts is that the whole is a folder at the end).
    const bool ends_in_separator = base.back() == L'\\' || base.back() == L'/';
    const std::wstring folder = base + (ends_in_separator ? L"" : L"\\") + L"Morvex\\Morvex\\backups";
    if (make_missing) {
        for (size_t at = folder.find_first_of(L"\\/", 3); at != std::wstring::npos; at = folder.find_first_of(L"\\/", at + 1))
            ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        ::CreateDirectoryW(folder.c_str(), nullptr);
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return utf8(folder.data(), static_cast<int>(folder.size()));
}

} // namespace morvex::fs
