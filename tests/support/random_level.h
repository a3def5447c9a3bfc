#pragma once

// Random mission files with the traits of real ones, for tests that must hold
// on any level: objects naming objects and statements, jumps (with 0 and -1),
// KICKSTARTs and triggers, numbers shared by an object and a statement or held
// twice, numbers no line holds, unnumbered statements, lines of unknown role,
// comments on a line, over several lines and around whole lines, blank lines
// and trailing spaces.
#include <random>
#include <string>
#include <vector>

namespace morvex::test {

struct RandomLevelShape {
    int objects = 30;
    int statements = 30;
    bool noise = true;       // comments, blank lines, duplicates, odd fields
    bool second_level = true; // a level [2] after it, which nothing may touch
};

class RandomLevel {
public:
    explicit RandomLevel(unsigned seed, RandomLevelShape shape = {}) : rng_(seed), shape_(shape) {}

    std::string file() {
        out_.clear();
        add("[Random missions]");
        level("[1]", shape_.objects, shape_.statements);
        if (shape_.second_level) level("[2]", 4, 4);
        return out_;
    }

private:
    std::mt19937 rng_;
    RandomLevelShape shape_;
    std::string out_;
    std::vector<long long> object_numbers_, statement_numbers_;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }
    void add(const std::string& line) { out_ += line + (chance(30) ? "  \r\n" : "\r\n"); }

    // Numbers in file order with gaps, now and then one held twice or 0.
    std::vector<long long> numbers(int count, long long first) {
        std::vector<long long> out;
        long long n = first;
        for (int i = 0; i < count; ++i) {
            if (shape_.noise && !out.empty() && chance(3)) out.push_back(out[static_cast<size_t>(below(static_cast<int>(out.size())))]);
            else if (shape_.noise && i == 0 && chance(20)) out.push_back(0);
            else out.push_back(n += 1 + below(12));
        }
        return out;
    }

    // A number some line of the part holds, now and then one none holds.
    std::string pick(const std::vector<long long>& held) {
        if (held.empty() || (shape_.noise && chance(4))) return std::to_string(20000 + below(5000));
        return std::to_string(held[static_cast<size_t>(below(static_cast<int>(held.size())))]);
    }
    std::string object() { return pick(object_numbers_); }
    std::string statement() { return pick(statement_numbers_); }
    std::string jump() {
        const int r = below(10);
        return r == 0 ? "0" : r == 1 ? "-1" : statement();
    }
    std::string small() { return std::to_string(below(300)); }

    std::string object_body() {
        std::string c = "(" + std::to_string(below(256)) + "," + std::to_string(below(256)) + ",4) ";
        switch (below(12)) {
        case 0: return c + "TRIGGER " + statement() + " " + std::to_string(below(4));
        case 1: return c + "CARTRIGGER " + statement() + " " + object();
        case 2: return c + "PLAYER " + object() + " 256";
        case 3: return c + "DUMMY 0 0";
        case 4: return c + "TELEPHONE 0 768";
        case 5: return c + "MPHONES " + statement() + " 3";
        case 6: return c + "MOVING_TRIG_HIRED " + small() + " " + small();
        case 7: return c + "CARSTUCK_TRIG " + statement() + " " + object();
        case 8: return c + "COUNTER " + std::to_string(below(5)) + " 0";
        case 9: return c + "MIDPOINT_MULTI " + object() + " 0";
        case 10: return c + "POWERUP " + std::to_string(below(14)) + " 0";
        default: return c + "PARKED " + std::to_string(below(100)) + " " + std::to_string(below(1024));
        }
    }

    std::string statement_body() {
        switch (below(14)) {
        case 0: return "DONOWT 0 0 0 0 0";
        case 1: return "KICKSTART " + statement() + " -1 0 0 0";
        case 2: return "LOCATE " + object() + " " + jump() + " " + jump() + " 300 1000";
        case 3: return "STARTUP " + object() + " " + jump() + " " + jump() + " 0 0";
        case 4: return "SURVIVE 0 " + jump() + " 0 250 0";
        case 5: return "CANCEL_BRIEFING " + statement() + " " + jump() + " " + jump() + " 0 0";
        case 6: return "NEXT_KICK " + statement() + " " + jump() + " 0 " + statement() + " 0";
        case 7: return "MESSAGE_BRIEF 0 " + jump() + " 0 0 " + std::to_string(1001 + below(50));
        case 8: return "DECCOUNT " + object() + " " + jump() + " " + jump() + " 0 100";
        case 9: return "RETURN_CONTROL " + statement() + " " + jump() + " 0 0 0";
        case 10: return "SET_KILLTRIG " + object() + " " + jump() + " " + jump() + " " + statement() + " 1";
        case 11: return "FROBNICATE " + small() + " " + statement() + " " + small();
        case 12: return "MPHONE " + object() + " " + jump() + " " + std::to_string(1 + below(3)) + " 30 100";
        default: return "ARROW " + object() + " " + jump() + " " + jump() + " 0 0";
        }
    }

    // Sometimes a comment after the line, sometimes the line commented out.
    std::string dressed(const std::string& line) {
        if (!shape_.noise) return line;
        const int r = below(40);
        if (r == 0) return line + " { was " + small() + " }";
        if (r == 1) return "{" + line + "}";
        return line;
    }

    void noise() {
        if (!shape_.noise) return;
        const int r = below(25);
        if (r == 0) add("");
        if (r == 1) add("{ note: 10 DONOWT 0 0 0 0 0 }");
        if (r == 2) {
            add("{ a block that was switched off:");
            add("  " + statement() + " DONOWT 0 0 0 0 0");
            add("-1 is no marker in here }");
        }
    }

    void level(const std::string& tag, int objects, int statements) {
        add(tag);
        add("Random Run, 22, nyc.cmp, 0,");
        add("100 1 1 1 1 0");
        object_numbers_ = numbers(objects, below(40));
        // Statements share numbers with objects about half the time.
        statement_numbers_ = chance(50) ? numbers(statements, below(40)) : numbers(statements, 1000 + below(1000));
        for (long long n : object_numbers_) {
            noise();
            const std::string keep = chance(10) ? "1 " : "";
            add(dressed(std::to_string(n) + " " + keep + object_body()));
        }
        add("-1");
        for (long long n : statement_numbers_) {
            noise();
            if (shape_.noise && chance(4)) add(statement_body());
            add(dressed(std::to_string(n) + " " + statement_body()));
        }
        add("-1");
    }
};

} // namespace morvex::test
