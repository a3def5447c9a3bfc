#include "kill_frenzy.h"

#include <algorithm>
#include <variant>

#include "numbering.h"
#include "script_format.h"

namespace morvex {

namespace {

constexpr int powerup_statement_lines = 30;
constexpr int tank_statement_lines = 40;

// One piece of a generated line: literal text, seen where it stands, or a
// number in plain decimal (short enough to live inside its string).
struct Piece {
    std::string_view literal;
    std::string number;
    bool is_number = false;
    Piece(const char* text) : literal(text) {}
    Piece(const std::string& text) : literal(text) {}
    Piece(double value) : number(format_number(value)), is_number(true) {}
    Piece(int value) : number(std::to_string(value)), is_number(true) {}
    std::string_view text() const { return is_number ? std::string_view(number) : literal; }
};

std::string join(std::initializer_list<Piece> pieces) {
    size_t size = 0;
    for (const Piece& piece : pieces) size += piece.text().size();
    std::string line;
    line.reserve(size);
    for (const Piece& piece : pieces) line += piece.text();
    return line;
}

// Generated lines one after the other in one buffer, so that a run's
// statements cost no allocation each.
class LineBlock {
public:
    LineBlock() {
        bytes_.reserve(2048);
        ends_.reserve(40);
    }
    void add(std::initializer_list<Piece> pieces) {
        for (const Piece& piece : pieces) bytes_ += piece.text();
        ends_.push_back(bytes_.size());
    }
    size_t size() const { return ends_.size(); }
    std::string_view operator[](size_t i) const {
        const size_t from = i ? ends_[i - 1] : 0;
        return std::string_view(bytes_).substr(from, ends_[i] - from);
    }

private:
    std::string bytes_;
    std::vector<size_t> ends_;
};

// The powerup style's statements, slots 1 to 24. Slot 3's DECCOUNT gets 0 in its
// first field, as the tank style's DECCOUNT has, so that it keeps five arguments.
LineBlock powerup_slots(const KillFrenzyRequest& r, const FrenzyTiming& t, double N, double S) {
    const int deccount_field = 0;
    LineBlock b;
        b.add({S + 1, " DISABLE ", N + 1, " 0 0 0 0"});
        b.add({S + 2, " KF_PROCESS 0 0 -1 -1 0"});
        b.add({S + 3, " DECCOUNT ", deccount_field, " 0 0 0 0"});
        b.add({S + 4, " IS_POWERUP_DONE ", N, " 0 ", S + 11, " 200 0"});
        b.add({S + 5, " MESSAGE_BRIEF 0 0 0 0 ", r.frenzy_message});
        b.add({S + 6, " FRENZY_BRIEF 0 0 0 24 ", r.frenzy_brief});
        b.add({S + 7, " FRENZY_SET ", S + 12, " 0 -1 -1 0"});
        b.add({S + 8, " KICKSTART ", S + 12, " 0 -1 -1 0"});
        b.add({S + 9, " KICKSTART ", S + 17, " 0 -1 -1 0"});
        b.add({S + 10, " KICKSTART ", S + 21, " -1 -1 -1 0"});
        b.add({S + 11, " ENABLE ", N + 1, " -1 -1 0 0"});
        b.add({S + 12, " FRENZY_CHECK ", r.score_aim, " 0 ", S + 12, " 0 ", r.frenzy_score});
        b.add({S + 13, " MESSAGE_BRIEF 0 0 0 0 ", r.finished_frenzy});
        b.add({S + 14, " STOP_FRENZY ", N, " 0 0 0 0"});
        b.add({S + 15, " RESET_KF 0 0 0 0 0"});
        b.add({S + 16, " DROP_WANTED_LEVEL 0 -1 -1 0 0"});
        b.add({S + 17, " SURVIVE 0 0 0 ", t.survive_time, " 0"});
        b.add({S + 18, " MESSAGE_BRIEF 0 0 0 0 ", r.failed_message});
        b.add({S + 19, " STOP_FRENZY ", N, " 0 0 0 0"});
        b.add({S + 20, " RESET_KF 0 -1 -1 0 0"});
        b.add({S + 21, " DEAD_ARRESTED ", N, " 0 ", S + 21, " 0 0"});
        b.add({S + 22, " MESSAGE_BRIEF 0 0 0 0 ", r.failed_message});
        b.add({S + 23, " STOP_FRENZY ", N, " 0 0 0 0"});
        b.add({S + 24, " RESET_KF 0 -1 -1 0 0"});
    return b;
}

// The tank style's statements, slots 0 to 35; the game's script leaves gaps in
// its numbering, written as empty lines. Most lines end in a blank.
LineBlock tank_slots(const KillFrenzyRequest& r, const FrenzyTiming& t, double N, double S, const std::string& P) {
    LineBlock b;
        b.add({S, " DISABLE ", N + 1, " ", S + 30, " 0 0 0 "});
        b.add({S + 1, " KICKSTART ", S + 13, " 0 -1 -1 -1 "});
        b.add({S + 2, " MESSAGE_BRIEF 0 ", S + 26, " 0 0 ", r.frenzy_message});
        b.add({S + 3, " FRENZY_SET ", S + 6, " 0 -1 -1 0 "});
        b.add({S + 4, " KICKSTART ", S + 6, " 0 -1 -1 -1 "});
        b.add({S + 5, " KICKSTART ", S + 7, " -1 -1 -1 -1 "});
        b.add({S + 6, " FRENZY_CHECK ", r.score_aim, " ", S + 20, " ", S + 6, " 0 ", r.frenzy_score});
        b.add({S + 7, " KF_BRIEF_TIMED 0 0 0 ", r.time_fin, " 2502 "});
        b.add({S + 8, " SURVIVE 0 0 0 ", t.survive_time, " 0 "});
        b.add({S + 9, " MESSAGE_BRIEF 0 0 0 0 ", r.failed_message});
        b.add({S + 10, " RESET_KF 0 -1 -1 -1 0 "});
        b.add({});
        b.add({});
        b.add({S + 13, " DEAD_ARRESTED 85 0 ", S + 13, " 0 0 "});
        b.add({});
        b.add({S + 15, " MESSAGE_BRIEF 0 0 0 0 ", r.failed_message});
        b.add({S + 16, " KF_CANCEL_BRIEFING ", S + 7, " 0 0 0 0 "});
        b.add({});
        b.add({S + 18, " RESET_KF 0 -1 -1 -1 0 "});
        b.add({});
        b.add({S + 20, " MESSAGE_BRIEF 0 0 0 0 ", r.finished_frenzy});
        b.add({S + 21, " KF_CANCEL_BRIEFING ", S + 7, " 0 0 0 0 "});
        b.add({});
        b.add({S + 23, " RESET_KF 0 0 -1 -1 0 "});
        b.add({S + 24, " DROP_WANTED_LEVEL 0 0 0 0 0 "});
        b.add({S + 25, " DECCOUNT 0 0 -1 0 0 "});
        b.add({S + 26, " FRENZY_BRIEF 0 ", S + 3, " -1 0 ", r.frenzy_brief});
        b.add({});
        b.add({});
        b.add({});
        b.add({S + 30, " KF_PROCESS 0 0 -1 -1 0 "});
        b.add({});
        b.add({S + 32, " KICKSTART ", S + 35, " ", S + 1, " -1 -1 -1"});
        b.add({});
        b.add({});
        b.add({S + 35, " IS_PED_IN_CAR ", P, " ", S + 35, " ", S + 15, " -1 0 "});
    return b;
}

// What the scans found before anything is written.
struct Plan {
    FrenzyNumbers numbers;
    int program_marker = 0; // the program part's end marker before the run
    FrenzyTiming timing{};
};

// The game reads a player's number from the front of its line; a PLAYER keyword
// within the first nine characters belongs to a line too short to carry one.
std::string player_prefix(const MissionDocument& doc, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const std::string_view line = doc.line(i);
        size_t at = line.find(" PLAYER ");
        if (at != std::string::npos && at + 1 > 9) return std::string(line.substr(0, line.find(' ') + 1));
    }
    return {};
}

// `uncommented`: the level's numbers as walk_uncommented_level gave them, no
// comment being open anywhere in the level; nothing: the document's own.
std::variant<Plan, std::string> plan_frenzy(const MissionDocument& doc, const LevelState& level,
                                            const KillFrenzyRequest& request, const LevelNumbers* uncommented) {
    const int header = level.level_line;
    if (header < 1 || header > doc.line_count) return std::string("No level is loaded.");

    const LevelNumbers& numbers = uncommented ? *uncommented : level_numbers(doc, header);
    const HighestNumber& objects = numbers.objects;
    if (!objects.marker || *objects.marker > doc.line_count)
        return std::string("The level has no end marker (a line starting with -1) after its "
                           "objects, so the Kill Frenzy cannot be added.");
    const int s = *objects.marker;
    if (s == header + 1)
        return std::string("The level's end marker directly follows its header line, so the "
                           "Kill Frenzy has no object line to go below.");
    // The new objects go above the object part's last line; when that line is
    // the map line or the settings line after it, they would split the level's
    // header, which the game reads as two lines in a row.
    for (int i = header; i < s; ++i) {
        if (!contains(doc.line(i), ",")) continue;
        if (s - 1 <= i + 1)
            return std::string("The level has no object lines after its map and settings lines, so "
                               "the Kill Frenzy has no object line to go below.");
        break;
    }
    // The program part's highest counts from the object part's.
    const HighestNumber& program = *numbers.program;
    const double program_highest = std::max(objects.highest, program.highest);
    if (!program.marker || *program.marker > doc.line_count)
        return std::string("The level has no end marker (a line starting with -1) after its "
                           "program statements, so the Kill Frenzy cannot be added.");

    const FrenzyStyle style = request.style();
    const int needed = frenzy_line_count(style);
    if (doc.line_count + needed > line_limit)
        return "The Kill Frenzy needs " + std::to_string(needed) +
               " more lines, and the file can hold no more than " + std::to_string(line_limit) +
               " lines.";

    Plan plan;
    plan.program_marker = *program.marker;
    auto timing = frenzy_timing(request.time_fin);
    if (!timing)
        return "The Time Limit must lie between " + std::to_string(lowest_time_limit) + " and " +
               std::to_string(highest_time_limit) +
               ": the game cannot hold the times that a larger one gives.";
    plan.timing = *timing;

    FrenzyNumbers& n = plan.numbers;
    n.object_marker = s;
    n.program_marker = plan.program_marker + 2;
    // The new lines go above the last object line, below the first end marker
    // and above the second: none of them may fall inside a comment.
    if (!uncommented && (comment_open_at(doc, header, s - 1) || comment_open_at(doc, header, s + 1)))
        return std::string("A comment ({ ... }) runs over the last object line or the end marker after it, so "
                           "the Kill Frenzy's new lines would fall inside it and the game would not read them. "
                           "Close the comment on its own lines and try again.");
    if (style == FrenzyStyle::tank) {
        n.player_prefix = player_prefix(doc, header, s - 1);
        if (n.player_prefix.empty())
            return std::string("The Tank Kill Frenzy needs a PLAYER line in the level: its "
                               "script checks that the player is in the tank.");
    }
    // Objects and statements share one numbering, so the new numbers must be
    // free in both parts of the level.
    // N and N + 1 go to the new objects; the statements run from S to S + 35 at
    // the most. Every one of them must be an exact, distinct number.
    std::optional<double> first_object = number_after(objects.highest, 2);
    if (first_object && (numbers.program_uses(*first_object) || numbers.program_uses(*first_object + 1)))
        first_object = number_after(program_highest, 2);
    std::optional<double> statement_number;
    if (first_object)
        statement_number = number_after(std::max(program_highest, *first_object + 1),
                                        style == FrenzyStyle::tank ? 36 : 25);
    // The game holds numbers up to 32767: where the rule's numbers would pass
    // it (or cannot be counted at all), the new lines take runs of free
    // numbers below it.
    const int span = style == FrenzyStyle::tank ? 36 : 25;
    if (!first_object || !statement_number || *first_object + 1 > highest_game_number ||
        *statement_number + span - 1 > highest_game_number) {
        first_object = free_number_run(doc, header, 2);
        statement_number.reset();
        if (first_object) statement_number = free_number_run(doc, header, span, {*first_object, *first_object + 1});
        if (!first_object || !statement_number)
            return "The Kill Frenzy needs 2 free numbers in a row for its objects and " + std::to_string(span) +
                   " for its statements, each from 1 to 32767 (the highest the game can hold), and the level "
                   "has no such room, so the Kill Frenzy cannot be added.";
    }
    n.first_object = *first_object;
    n.first_statement = *statement_number;
    return plan;
}

ScannedObject register_object(MissionDocument& doc, LevelState& level, ObjectKind kind, int line) {
    const int index = add_object(doc, level.object_tables, kind, line);
    auto [x, y] = object_block(doc.line(line));
    return {kind, index, line, x, y};
}

std::function<void(int, int)> reporter(const FrenzyProgress& progress, bool to_front) {
    if (!progress.moved) return {};
    return [&progress, to_front](int done, int total) { progress.moved(done, total, to_front); };
}

void announce(const FrenzyProgress& progress, const std::string& caption) {
    if (progress.stage) progress.stage(caption);
}

} // namespace

std::optional<FrenzyTiming> frenzy_timing(int time_fin) {
    if (time_fin < lowest_time_limit || time_fin > highest_time_limit) return std::nullopt;
    return FrenzyTiming{static_cast<std::int16_t>(time_fin),
                        static_cast<std::int16_t>(time_fin * 25 + 125),
                        static_cast<std::int16_t>(time_fin * 25)};
}

int frenzy_line_count(FrenzyStyle style) {
    return 3 + (style == FrenzyStyle::tank ? tank_statement_lines : powerup_statement_lines);
}

namespace {

KillFrenzyResult generate(MissionDocument& doc, LevelState& level, const KillFrenzyRequest& request,
                          const FrenzyProgress& progress, const LevelNumbers* uncommented) {
    KillFrenzyResult result;
    auto planned = plan_frenzy(doc, level, request, uncommented);
    if (auto* refusal = std::get_if<std::string>(&planned)) {
        result.refusal = *refusal;
        return result;
    }
    const Plan& plan = std::get<Plan>(planned);
    const FrenzyNumbers& n = plan.numbers;
    const bool tank = request.style() == FrenzyStyle::tank;
    const int s = n.object_marker, e = n.program_marker;
    ObjectTables& tables = level.object_tables;

    const int statement_lines = tank ? tank_statement_lines : powerup_statement_lines;
    const int before = doc.line_count;
    // Three openings, in one pass: two lines for the new objects directly
    // before the level's last object line, the program part's first line, and
    // the statements before the program part's last line.
    const std::vector<LineOpening> openings = {{s - 1, 2}, {s + 3, 1}, {e, statement_lines}};
    // The status window shows the objects' opening, then the statements'. The
    // one pass moves every line the objects' opening would move, and its bar
    // shows it so.
    const int objects_total = before + 2 - (s - 1) + 1;
    std::function<void(int, int)> objects_bar;
    if (progress.moved)
        objects_bar = [&progress, objects_total](int done, int total) {
            progress.moved(done == total ? objects_total : done, objects_total, false);
        };
    announce(progress, "Inserting Objects");
    // The plan made sure the lines fit; should the openings still be refused,
    // nothing has changed and the level stays as it was.
    if (!open_line_series(doc, tables, openings, objects_bar)) {
        result.refusal = "The Kill Frenzy's lines do not fit in the file.";
        return result;
    }
    if (tank) {
        replace_line(doc, s - 1, join({n.first_object, " 1 ", request.xyz, " PARKED 37 0 "}));
        result.objects.push_back(register_object(doc, level, ObjectKind::parked_car, s - 1));
    } else {
        replace_line(doc, s - 1,
                     join({n.first_object, " ", request.xyz, " POWERUP ", int(request.weapon), " ", plan.timing.ammo}));
        result.objects.push_back(register_object(doc, level, ObjectKind::powerup, s - 1));
    }
    // The first line of the program part: the powerup's switch, or a blank line.
    // With no statement in the program part the statements' opening starts on
    // it and moves it below them.
    const int switch_line = s + 3 < e ? s + 3 : s + 3 + statement_lines;
    if (!tank) replace_line(doc, switch_line, join({n.first_statement, " POWERUP_ON ", n.first_object, " 0 0 0"}));

    // The statements' lines moved in the same pass; their bar counts the lines
    // from e on, as their own opening would have moved them.
    announce(progress, "Inserting Program Statements");
    const auto statements_bar = reporter(progress, true);
    MoveProgress statements(before + 3 + statement_lines - e + 1, statements_bar);
    statements.moved(before + 3 - e + 1);
    statements.finish();
    if (tank) {
        replace_line(doc, s, join({n.first_object + 1, " 1 (0,0,0) CARTRIGGER ", n.first_statement, " ", n.first_object}));
        auto slots = tank_slots(request, plan.timing, n.first_object, n.first_statement, n.player_prefix);
        for (size_t i = 0; i < slots.size(); ++i) replace_line(doc, e + static_cast<int>(i), slots[i]);
    } else {
        replace_line(doc, s, join({n.first_object + 1, " ", request.xyz, " TRIGGER ", n.first_statement + 1, " 0"}));
        result.objects.push_back(register_object(doc, level, ObjectKind::trigger, s));
        auto slots = powerup_slots(request, plan.timing, n.first_object, n.first_statement);
        for (size_t i = 0; i < slots.size(); ++i) replace_line(doc, e + 1 + static_cast<int>(i), slots[i]);
    }
    result.numbers = n;
    return result;
}

} // namespace

KillFrenzyResult generate_kill_frenzy(MissionDocument& doc, LevelState& level, const KillFrenzyRequest& request,
                                      const FrenzyProgress& progress) {
    return generate(doc, level, request, progress, nullptr);
}

KillFrenzyResult generate_kill_frenzy(MissionDocument& doc, LevelState& level, const KillFrenzyRequest& request,
                                      const LevelNumbers& uncommented_numbers) {
    return generate(doc, level, request, {}, &uncommented_numbers);
}

} // namespace morvex

namespace morvex {

std::optional<long long> parse_whole_number(std::string_view text, long long lowest, long long highest) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

} // namespace morvex

namespace morvex {

std::optional<std::string> kill_frenzy_refusal(const MissionDocument& doc, const LevelState& level,
                                               const KillFrenzyRequest& request) {
    auto planned = plan_frenzy(doc, level, request, nullptr);
    if (auto* refusal = std::get_if<std::string>(&planned)) return *refusal;
    return std::nullopt;
}

} // namespace morvex
