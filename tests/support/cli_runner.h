#pragma once

// Runs the built morvex2-cli (MORVEX_CLI) and captures what it prints.
#include <array>
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <thread>
#include <vector>
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "test_files.h"

namespace morvex::test {

struct CliRun {
    int status;      // exit status, -1 when it did not exit normally
    std::string out; // standard output, raw bytes
    std::string err; // standard error
};

#ifndef _WIN32

// `args` is passed through the shell: quote paths with quoted(). A run that
// has not ended after a minute is killed, so a hang fails the test.
inline CliRun run_cli(const std::string& args, const TempDir& dir) {
    const std::string err_file = dir.file("cli-stderr.txt");
    const std::string command =
        "timeout -s KILL 60 " + std::string(MORVEX_CLI) + " " + args + " 2>'" + err_file + "'";
    CliRun run{};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, {}, {}};
    std::array<char, 4096> buffer{};
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), got);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = read_bytes(err_file);
    return run;
}

#else

namespace cli_detail {

inline std::wstring wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

// The words of `args` as a POSIX shell splits them (blanks, single and double
// quotes), and the file a "<FILE" word names for standard input.
inline std::vector<std::string> words(const std::string& args, std::string& input) {
    std::vector<std::string> out;
    std::string word;
    bool in_word = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const char c = args[i];
        if (c == ' ' || c == '\t') {
            if (in_word) out.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '\'' || c == '"') {
            const size_t end = args.find(c, i + 1);
            word += args.substr(i + 1, end - i - 1);
            i = end == std::string::npos ? args.size() : end;
            in_word = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) out.push_back(word);
    for (auto it = out.begin(); it != out.end();) {
        if (it->size() > 1 && it->front() == '<') {
            input = it->substr(1);
            it = out.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// One argument as Windows programs split their command line.
inline std::wstring quoted_argument(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

} // namespace cli_detail

// One run of the tool; `code` is its exit code, or the status Windows gave a
// process that never ran its own code.
inline CliRun run_once(std::wstring command, const std::string& input, const TempDir& dir, DWORD& code) {
    using namespace cli_detail;
    code = 0;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr;
    if (!::CreatePipe(&out_read, &out_write, &inherit, 0)) return {-1, {}, "no pipe"};
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    const std::string err_file = dir.file("cli-stderr.txt");
    HANDLE err = ::CreateFileW(wide(err_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE in = ::CreateFileW(wide(input).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out_write;
    start.hStdError = err;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                          nullptr, nullptr, &start, &process);
    if (!started) code = ::GetLastError() | 0xE0000000u;
    ::CloseHandle(out_write);
    ::CloseHandle(err);
    if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
    CliRun run{-1, {}, {}};
    if (started) {
        std::thread reader([&run, out_read] {
            std::array<char, 4096> buffer{};
            DWORD got = 0;
            while (::ReadFile(out_read, buffer.data(), DWORD(buffer.size()), &got, nullptr) && got > 0)
                run.out.append(buffer.data(), got);
        });
        const bool ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
        if (!ended) ::TerminateProcess(process.hProcess, 255);
        reader.join();
        if (ended && ::GetExitCodeProcess(process.hProcess, &code) && code < 256) run.status = int(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(out_read);
    run.err = read_bytes(err_file);
    return run;
}

// `args` is split as a POSIX shell would (quote paths with quoted()); a word
// "<FILE" gives standard input, /dev/null being the null device. A run that
// has not ended after a minute is killed, so a hang fails the test. A process
// that Windows could not start, or that died before running any of the tool's
// code (Wine, on a very busy machine, now and then fails to start one), is
// started again, twice at most; the status then says what Windows gave.
inline CliRun run_cli(const std::string& args, const TempDir& dir) {
    using namespace cli_detail;
    std::string input;
    std::wstring command = quoted_argument(wide(MORVEX_CLI));
    for (const std::string& word : words(args, input)) command += L" " + quoted_argument(wide(word));
    if (input.empty() || input == "/dev/null") input = "NUL";
    CliRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD code = 0;
        run = run_once(command, input, dir, code);
        const bool never_ran = code >= 0xC0000000u && run.out.empty() && run.err.empty();
        if (!never_ran) return run;
        run.err = "the tool did not start: status " + std::to_string(code);
    }
    return run;
}

#endif

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

} // namespace morvex::test
