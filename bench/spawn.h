#pragma once

// Running a program for the CLI benches: its output thrown away, the time from
// start to exit and the page faults it took.
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace morvex::bench {

struct ProgramRun {
    bool ok = false; // started and exited with status 0
    double seconds = 0;
    long minor_faults = 0;
};

// Runs `argv[0]` with `argv`, standard output and error to /dev/null.
inline ProgramRun run_program(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    int status = 0;
    rusage usage{};
    if (started) ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.ok = started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.minor_faults = usage.ru_minflt;
    return run;
}

} // namespace morvex::bench
