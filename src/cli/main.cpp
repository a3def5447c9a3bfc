// morvex2-cli: the editor's document operations for scripts and tests.
#include <string_view>
#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>
#endif

#include "cli_support.h"

namespace {

struct Command {
    std::string_view name;
    int (*run)(morvex::cli::Args);
};

constexpr Command commands[] = {
    {"levels", morvex::cli::cmd_levels},
    {"objects", morvex::cli::cmd_objects},
    {"program", morvex::cli::cmd_program},
    {"resave", morvex::cli::cmd_resave},
    {"insert", morvex::cli::cmd_insert},
    {"delete", morvex::cli::cmd_delete},
    {"move", morvex::cli::cmd_move},
    {"kill-frenzy", morvex::cli::cmd_kill_frenzy},
    {"render-map", morvex::cli::cmd_render_map},
    {"check", morvex::cli::cmd_check},
    {"uses", morvex::cli::cmd_uses},
    {"refs", morvex::cli::cmd_refs},
    {"renumber", morvex::cli::cmd_renumber},
};

int usage() {
    morvex::cli::print_error("usage: morvex2-cli COMMAND ARGS...\n"
                             "commands: levels FILE | objects FILE TAG [--all] | program FILE TAG | resave FILE OUT\n"
                             "          insert FILE TAG parked|powerup|player [-o OUT]\n"
                             "          delete FILE TAG KIND INDEX [-o OUT] | move FILE TAG KIND INDEX X Y [-o OUT]\n"
                             "          kill-frenzy FILE TAG [options] [-o OUT] | render-map MAP.CMP OUT.bmp\n"
                             "          check FILE [TAG] [--json]\n"
                             "          uses FILE TAG NUMBER [--object|--statement] | refs FILE TAG LINE\n"
                             "          renumber FILE TAG --statements|--objects|--all [--lines A-B] [--start N]\n"
                             "                   [--step K] [--leave-unknown] [-o OUT]");
    return morvex::cli::exit_usage;
}

} // namespace

static int run(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view name = argv[1];
    morvex::cli::Args args(argv + 2, argv + argc);
    for (const Command& command : commands)
        if (command.name == name) {
            const int status = command.run(std::move(args));
            // What is still gathered is written here. A failed write of
            // standard output (a full disk, a closed pipe) fails the command,
            // whichever command it was, so that no lost listing exits 0.
            if (!morvex::cli::flush_output()) return morvex::cli::fail("cannot write the output: " + morvex::cli::output_error());
            return status;
        }
    return usage();
}

#ifdef _WIN32
// Windows hands a program its arguments as UTF-16: the tool takes them as
// UTF-8, the form its file layer converts back once at the system's edge. Its
// output is bytes as on Linux, with no CR put before each LF.
int wmain(int argc, wchar_t** wide_argv) {
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size_t(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, arg.data(), size, nullptr, nullptr);
        utf8.push_back(std::move(arg));
    }
    std::vector<char*> argv;
    for (std::string& arg : utf8) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return run(argc, argv.data());
}
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
