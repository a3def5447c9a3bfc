#include "object_edits.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "numbering.h"
#include "script_format.h"

namespace morvex {

namespace {

// Written directly after the new object's number. The player's line has no
// field between its number and its co-ordinates.
constexpr std::array<std::string_view, 3> templates = {
    " 1 (0,0,4) PARKED 0 0",
    " 1 (0,0,4) POWERUP 1 20",
    " (0,0,4) PLAYER 0 0",
};

size_t template_slot(InsertKind kind) { return static_cast<size_t>(kind); }

// The numbers of the level as an insert reads them: its object part, and its
// program part when an end marker closes the object part.
struct InsertNumbers {
    const LevelNumbers& walked; // valid until the document changes
    HighestNumber objects;
    std::optional<HighestNumber> program;

    double highest() const { return program ? std::max(objects.highest, program->highest) : objects.highest; }
};

InsertNumbers insert_numbers(const LevelNumbers& walked) {
    InsertNumbers numbers{walked, walked.objects, std::nullopt};
    if (numbers.objects.marker) numbers.program = walked.program;
    return numbers;
}

// Whether a line of the level carries `number`, which is above every number of
// the object part: only the program part can.
bool level_uses(const InsertNumbers& numbers, double number) {
    return numbers.program && numbers.walked.program_uses(number);
}

constexpr const char* no_free_number_message =
    "Every number from 1 to 32767, the highest the game can hold, is taken in this level. Nothing was inserted.";

std::string full_file_message(int line_count, int needed) {
    if (line_count >= line_limit)
        return "The file already holds " + std::to_string(line_count) +
               " lines, the most a mission file may have. Nothing was inserted.";
    return "The file holds " + std::to_string(line_count) + " lines and this insert needs " +
           std::to_string(needed) + " more, but a mission file may have at most " +
           std::to_string(line_limit) + " lines. Nothing was inserted.";
}

// The game reads the map line (the first line with a comma) and the settings
// line right after it in a row; an object line, which holds commas itself,
// put above them would be taken for the map line.
int below_header_lines(const MissionDocument& doc, int level_line, std::optional<int> marker) {
    const int end = marker ? *marker : doc.line_count + 1;
    for (int i = level_line; i < end && i <= doc.line_count; ++i)
        if (contains(doc.line(i), ",")) return std::min(i + 2, end);
    return level_line + 1;
}

} // namespace

ObjectKind insert_kind_object_kind(InsertKind kind) {
    switch (kind) {
    case InsertKind::parked: return ObjectKind::parked_car;
    case InsertKind::powerup: return ObjectKind::powerup;
    case InsertKind::player: return ObjectKind::player;
    }
    return ObjectKind::parked_car;
}

std::string object_template_line(InsertKind kind, double number) {
    return format_number(number) + std::string(templates[template_slot(kind)]);
}

namespace {

// The insert with the level's numbers as `walked` gives them; `uncommented`:
// no comment is open anywhere in the level.
InsertOutcome insert_with_numbers(MissionDocument& doc, LevelState& level, InsertKind kind,
                                  const LevelNumbers& walked, bool uncommented) {
    InsertOutcome outcome;
    const InsertNumbers numbers = insert_numbers(walked);
    const auto outside_comments = [&](int p) {
        return uncommented ? p : outside_comments_from(doc, level.level_line, p);
    };
    const bool powerup = kind == InsertKind::powerup;
    const int needed = powerup && numbers.objects.marker ? 2 : 1;
    // Each new line pushes the table's last line out, so a full file takes no more.
    if (doc.line_count + needed > line_limit) {
        outcome.message = full_file_message(doc.line_count, needed);
        return outcome;
    }

    // Objects and statements share one numbering: the number after the object
    // part's highest is taken only while no line of the level carries it.
    std::optional<double> number = number_after(numbers.objects.highest);
    if (number && level_uses(numbers, *number))
        number = number_after(numbers.highest());
    // The statement's number must differ from every statement's and from the
    // new powerup's.
    std::optional<double> statement;
    const bool with_statement = powerup && numbers.objects.marker;
    if (number && with_statement)
        statement = number_after(std::max(numbers.program ? numbers.program->highest : 0.0, *number));
    // The game holds numbers up to 32767: where the rule's number would pass
    // it (or cannot be counted at all), the new lines take free numbers below it.
    if (!number || *number > highest_game_number) number = free_number_run(doc, level.level_line, 1);
    if (number && with_statement && (!statement || *statement > highest_game_number))
        statement = free_number_run(doc, level.level_line, 1, {*number});
    if (!number || (with_statement && !statement)) {
        outcome.message = no_free_number_message;
        return outcome;
    }

    // The new object goes below the line with the highest number, as a rule the
    // level's last object; with no numbered line it goes below the header lines.
    int position = numbers.objects.holder ? *numbers.objects.holder + 1
                                          : below_header_lines(doc, level.level_line, numbers.objects.marker);
    // An unterminated level is scanned into lines past the document's end; the
    // new line still belongs inside the document.
    position = std::min(position, doc.line_count + 1);
    // Never inside a comment: below the line that closes one open there.
    position = outside_comments(position);
    std::vector<LineInsert> lines = {{position, object_template_line(kind, *number)}};
    // A powerup's statement goes first in the program part: below the marker,
    // which the object line above moves down one.
    if (with_statement)
        lines.push_back({outside_comments(*numbers.objects.marker + 1) + 1,
                         format_number(*statement) + " POWERUP_ON " + format_number(*number) + " 0 0 0"});
    // The checks above leave room for the lines, so a refusal means nothing was
    // written: the level stays as it was.
    if (!insert_line_series(doc, level.object_tables, std::move(lines))) {
        outcome.message = full_file_message(doc.line_count, needed);
        return outcome;
    }

    const ObjectKind object_kind = insert_kind_object_kind(kind);
    outcome.inserted = true;
    outcome.kind = object_kind;
    outcome.index = add_object(doc, level.object_tables, object_kind, position);
    if (powerup && !with_statement)
        outcome.message = "The level has no end marker (a line starting with -1) after its objects, "
                          "so the powerup's POWERUP_ON statement was not written.";
    return outcome;
}

constexpr const char* no_level_message = "No level is loaded. Nothing was inserted.";

} // namespace

InsertOutcome insert_object(MissionDocument& doc, LevelState& level, InsertKind kind) {
    if (level.level_line < 1) return {.message = no_level_message};
    return insert_with_numbers(doc, level, kind, level_numbers(doc, level.level_line), false);
}

InsertOutcome insert_object(MissionDocument& doc, LevelState& level, InsertKind kind,
                            const LevelNumbers& uncommented_numbers) {
    if (level.level_line < 1) return {.message = no_level_message};
    return insert_with_numbers(doc, level, kind, uncommented_numbers, true);
}

MoveResult move_object(MissionDocument& doc, const LevelState& level, ObjectKind kind, int index, long long x,
                       long long y) {
    if (!level.object_tables.has(kind, index)) return MoveResult::no_such_object;
    return rewrite_coordinates(doc, level.object_tables.line_of(kind, index), x, y) ? MoveResult::moved
                                                                                    : MoveResult::no_coordinates;
}

void delete_object(MissionDocument& doc, LevelState& level, ObjectKind kind, int index) {
    if (!level.object_tables.has(kind, index)) return;
    const int line = level.object_tables.line_of(kind, index);
    drop_object(doc, level.object_tables, kind, index);
    level.selection.clear();
    (void)remove_line_at(doc, level.object_tables, line);
}

} // namespace morvex
