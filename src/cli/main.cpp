// morvex2-cli: the editor's document operations for scripts and tests.
#include <string_view>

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

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view name = argv[1];
    morvex::cli::Args args(argv + 2, argv + argc);
    for (const Command& command : commands)
        if (command.name == name) return command.run(std::move(args));
    return usage();
}
