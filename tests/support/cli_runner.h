#pragma once

// Runs the built morvex2-cli (MORVEX_CLI) and captures what it prints.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "test_files.h"

namespace morvex::test {

struct CliRun {
    int status;      // exit status, -1 when it did not exit normally
    std::string out; // standard output, raw bytes
    std::string err; // standard error
};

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

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

} // namespace morvex::test
