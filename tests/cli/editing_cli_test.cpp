#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

const std::string data_dir = std::string(MORVEX_TEST_DATA) + "/editing/";

class EditingCli : public testing::Test {
protected:
    test::TempDir dir;

    test::CliRun run(const std::vector<std::string>& args) {
        std::string line;
        for (const std::string& arg : args) line += (line.empty() ? "" : " ") + test::quoted(arg);
        return test::run_cli(line + " </dev/null", dir);
    }
    std::string input(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        test::write_bytes(path, bytes);
        return path;
    }
};

TEST_F(EditingCli, InsertWritesTheDocumentAsSaveWould) {
    test::CliRun r = run({"insert", data_dir + "parked_below_55.ini", "[1]", "parked"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, test::read_bytes(data_dir + "parked_below_55.expected.ini"));

    const std::string out = dir.file("out.ini");
    r = run({"insert", data_dir + "number_collision.ini", "[1]", "powerup", "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::read_bytes(out), test::read_bytes(data_dir + "number_collision.powerup.expected.ini"));
}

TEST_F(EditingCli, InsertOfAPowerupWithoutEndMarkerWarnsAndStillInserts) {
    const std::string file = input("open.ini", test::crlf({"[2]", "m, 22, nyc.cmp, 0,", "4 1 1 1 1 0"}));
    test::CliRun r = run({"insert", file, "[2]", "powerup"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, test::crlf({"[2]", "m, 22, nyc.cmp, 0,", "4 1 1 1 1 0", "5 1 (0,0,4) POWERUP 1 20"}));
    EXPECT_NE(r.err.find("POWERUP_ON"), std::string::npos) << r.err;
}

TEST_F(EditingCli, InsertIntoAFullFileFails) {
    std::string bytes = test::crlf({"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "-1"});
    for (int i = 6; i <= 60000; ++i) bytes += "; filler\r\n";
    const std::string file = input("full.ini", bytes);
    test::CliRun r = run({"insert", file, "[1]", "player"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("already holds 60000 lines"), std::string::npos) << r.err;
}

TEST_F(EditingCli, DeleteAndMoveActOnTheObjectsAsListed) {
    const std::string moved = dir.file("moved.ini");
    test::CliRun r = run({"move", data_dir + "delete_and_move.ini", "[1001]", "PARKED", "2", "10", "20", "-o", moved});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"delete", moved, "[1001]", "FUTURECAR", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, test::crlf({"[1001]", "Easy Liberty City, 22, nyc.cmp, 0,", "10 1 1 1 1 0",
                                 "1 1 (1,1,4) PARKED 0 0", "2 1 (10,20,4) PARKED 14 90",
                                 "3 (3,3,4) PLAYER 0 256", "4 1 (4,4,4) PARKED 22 0",
                                 "6 (6,6,4) TRIGGER 0 0", "-1", "7 DONOWT 0 0 0 0 0", "-1"}));
}

// The tool writes standard output through a buffer of its own: a file far
// larger than it, with a line longer than the whole buffer, comes out on
// standard output byte for byte as -o writes it, and the listing of its
// objects in order.
TEST_F(EditingCli, AFileLargerThanTheOutputBufferComesOutWhole) {
    std::string bytes = test::crlf({"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0"});
    for (int i = 1; i <= 20000; ++i) {
        bytes += std::to_string(i) + " 1 (" + std::to_string(i % 256) + ",3,4) PARKED 0 0\r\n";
        if (i == 9000) bytes += "; " + std::string(300000, 'x') + "\r\n";
    }
    const std::string file = input("big.ini", bytes + test::crlf({"-1", "-1"}));
    const std::string out = dir.file("out.ini");
    test::CliRun r = run({"delete", file, "[1]", "PARKED", "1", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"delete", file, "[1]", "PARKED", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == test::read_bytes(out)) << "standard output differs from the file -o wrote";
    r = run({"objects", out, "[1]"});
    ASSERT_EQ(r.status, 0) << r.err;
    // After the long line every object line lies one line further down.
    std::string expected;
    for (int i = 2; i <= 20000; ++i)
        expected += "PARKED " + std::to_string(i - 1) + " " + std::to_string(i + 2 + (i > 9000)) + " " +
                    std::to_string(i % 256) + " 3\n";
    EXPECT_TRUE(r.out == expected) << "the listing differs";
}

// Standard output takes runs of lines that lie together in the file read in
// one piece: it must give the bytes -o writes whatever ends the lines there
// (a lone CR, an LF inside a line, empty lines, no line end at the file's end)
// and wherever an edit put new lines among them.
TEST_F(EditingCli, StandardOutputGivesTheBytesOfTheSavedFile) {
    const std::string level = "[1]\r\nm, 22, nyc.cmp, 0,\r\n1 1 1 1 1 0\r\n";
    const std::vector<std::string> files = {
        level + "2 1 (1,1,4) PARKED 0 0\r3 (2,2,4) PLAYER 0 256\r\n-1\r\n4 DONOWT\r\n-1\r\n",
        level + "2 1 (1,1,4) PARKED 0 0\r\n\r\n\r\n3 (2,2,4) PLAYER 0 256\r\n-1\r\n\r\n-1\r\n",
        level + "2 1 (1,1,4) PARKED 0\n0\r\n3 (2,2,4) PLAYER 0 256\r\n-1\r\n4 DONOWT\r\n-1",
        level + "2 1 (1,1,4) PARKED 0 0\r\n-1\r\n-1\r\n\x1a",
        level + "2 1 (1,1,4) PARKED 0 0",
    };
    const std::vector<std::vector<std::string>> commands = {
        {"insert", "FILE", "[1]", "parked"}, {"insert", "FILE", "[1]", "powerup"},
        {"delete", "FILE", "[1]", "PARKED", "1"}, {"move", "FILE", "[1]", "PARKED", "1", "9", "9"},
        {"kill-frenzy", "FILE", "[1]"},
    };
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string file = input("lines" + std::to_string(f) + ".ini", files[f]);
        for (std::vector<std::string> args : commands) {
            SCOPED_TRACE(args[0] + " on file " + std::to_string(f));
            args[1] = file;
            const std::string out = dir.file("out.ini");
            std::remove(out.c_str());
            std::vector<std::string> to_file = args;
            to_file.push_back("-o");
            to_file.push_back(out);
            const test::CliRun saved = run(to_file);
            const test::CliRun shown = run(args);
            EXPECT_EQ(shown.status, saved.status) << shown.err;
            if (saved.status == 0) {
                EXPECT_EQ(shown.out, test::read_bytes(out));
            }
        }
    }
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args; // "FILE" stands for the sample file
    int exit_code;
    const char* message; // part of standard error
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class EditingCliErrors : public EditingCli, public testing::WithParamInterface<ErrorCase> {};

TEST_P(EditingCliErrors, ReportOnStandardError) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "FILE") arg = data_dir + "delete_and_move.ini";
    test::CliRun r = run(args);
    EXPECT_EQ(r.status, GetParam().exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EditingCliErrors,
    testing::Values(
        ErrorCase{"UnknownTag", {"insert", "FILE", "[7]", "parked"}, 2, "usage: morvex2-cli insert"},
        ErrorCase{"AbsentLevel", {"insert", "FILE", "[2]", "parked"}, 1, "Level [2] not found"},
        ErrorCase{"UnknownInsertKind", {"insert", "FILE", "[1001]", "trigger"}, 2, "usage"},
        ErrorCase{"MissingFile", {"insert", "/nonexistent/m.ini", "[1]", "player"}, 1, "Error 53 has occured"},
        ErrorCase{"DanglingOutput", {"insert", "FILE", "[1001]", "player", "-o"}, 2, "usage"},
        ErrorCase{"UnknownKind", {"delete", "FILE", "[1001]", "parked", "1"}, 2, "usage: morvex2-cli delete"},
        ErrorCase{"IndexNotANumber", {"delete", "FILE", "[1001]", "PARKED", "x"}, 2, "usage"},
        ErrorCase{"NoSuchObject", {"delete", "FILE", "[1001]", "PARKED", "4"}, 1, "has no PARKED 4"},
        ErrorCase{"IndexZero", {"delete", "FILE", "[1001]", "POWERUP", "0"}, 1, "has no POWERUP 0"},
        ErrorCase{"MoveOffTheMap", {"move", "FILE", "[1001]", "PLAYER", "1", "256", "0"}, 2, "usage: morvex2-cli move"},
        ErrorCase{"MoveNegative", {"move", "FILE", "[1001]", "PLAYER", "1", "0", "-1"}, 2, "usage"},
        ErrorCase{"MoveNoSuchObject", {"move", "FILE", "[1001]", "TRIGGER", "2", "1", "1"}, 1, "has no TRIGGER 2"},
        ErrorCase{"MoveTooFewArguments", {"move", "FILE", "[1001]", "TRIGGER", "1", "1"}, 2, "usage"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(EditingCli, MoveOfALineWithoutCoordinatesFails) {
    const std::string file = input("odd.ini", test::crlf({"[1]", "m, 22, nyc.cmp, 0,", "2 1 PARKED 0 0", "-1", "-1"}));
    test::CliRun r = run({"move", file, "[1]", "PARKED", "1", "3", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no co-ordinates"), std::string::npos) << r.err;
}

} // namespace
} // namespace morvex
