// Feeds arbitrary bytes through reading, the level scan of every tag, the
// program listing, the line edits and writing. One document is reused across
// inputs: reading empties the table above the new lines, so nothing of an
// earlier, longer input may show through.
// Then a history: a sequence of the editor's commands chosen from the input,
// each recorded as one step, all taken back (the table must be as read) and
// all done again (as edited).
#include <algorithm>
#include <cstdint>
#include <vector>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

#include "fuzz_check_at.h"
#include "line_kinds.h"
#include "change_record.h"
#include "kill_frenzy.h"
#include "level.h"
#include "map_properties_model.h"
#include "mission_document.h"
#include "object_edits.h"
#include "properties_model.h"
#include "script_format.h"

using namespace morvex;

namespace {

MissionDocument& document() {
    static MissionDocument doc;
    return doc;
}

const std::string& out_path() {
    static const std::string path = [] {
        std::string pattern = "/tmp/morvex-fuzz-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        return pattern;
    }();
    return path;
}

struct State {
    std::vector<std::string> lines;
    int line_count;
    std::string tag;
    int header;
    // Undo gives back the object tables with the lines, entry for entry.
    ObjectTables tables;
    bool operator==(const State&) const = default;
};

constexpr int most_commands = 8;

// The entries a history can reach: the document, the most lines its commands
// can add and a margin, and the table's top, where an insert pushes its last
// line out. Copying all 61000 entries for every input would slow the fuzzer
// down tenfold. Every entry above the table's last line in use is empty, so
// each part is taken up to that line and its trailing empty entries dropped:
// two states are equal when the entries are.
State state_of(const MissionDocument& doc, const LevelState& level, int first_count) {
    const auto& table = doc.mission_lines.get();
    const int reach = first_count + most_commands * frenzy_line_count(FrenzyStyle::tank) + 64;
    const int top = std::min(reach, line_limit - 64);
    const int end = doc.last_used_line() + 1;
    auto part = [&table](int first, int stop) {
        std::vector<std::string> texts = table.texts(first, std::max(first, stop));
        while (!texts.empty() && texts.back().empty()) texts.pop_back();
        return texts;
    };
    State state{part(1, std::min(top, end)), doc.line_count, level.current_level, level.level_line,
                level.object_tables};
    const std::vector<std::string> high = part(line_limit - 64, std::min(table.size(), end));
    state.lines.push_back("-- the table's top --");
    state.lines.insert(state.lines.end(), high.begin(), high.end());
    return state;
}

// One of the editor's commands on the loaded level, chosen by `pick`.
void run_command(MissionDocument& doc, LevelState& level, std::minstd_rand& pick) {
    auto any_object = [&](ObjectKind& kind, int& index) {
        kind = object_kinds[pick() % kind_count];
        const int count = level.object_tables.count(kind);
        if (count == 0) return false;
        index = static_cast<int>(pick() % static_cast<unsigned>(count)) + 1;
        return true;
    };
    ObjectKind kind = ObjectKind::parked_car;
    int index = 0;
    switch (pick() % 6) {
    case 0: insert_object(doc, level, static_cast<InsertKind>(pick() % 3)); break;
    case 1:
        if (any_object(kind, index)) delete_object(doc, level, kind, index);
        break;
    case 2:
        if (any_object(kind, index))
            (void)rewrite_coordinates(doc, level.object_tables.line_of(kind, index), pick() % 256, pick() % 256);
        break;
    case 3:
        if (!any_object(kind, index)) break;
        if (auto fields = read_properties(doc, level, index, kind)) {
            PropertiesEdit edit = initial_edit(*fields);
            edit.x = std::to_string(pick() % 256);
            edit.amount = std::to_string(pick() % 1000);
            edit.props_changed = true;
            apply_properties(doc, *fields, edit);
        }
        break;
    case 4: {
        MapPropertiesForm form = read_map_properties(doc, level);
        form.description = "Fuzzed " + std::to_string(pick() % 100);
        if (form.mission_id) form.mission_id = static_cast<int>(pick() % level_count);
        form.cars_to_track = std::to_string(pick() % 50);
        for (CounterBox& box : form.counters) box.value = std::to_string(pick() % 9999);
        apply_map_properties(doc, level, form);
        break;
    }
    case 5: {
        KillFrenzyRequest request;
        request.kf_type = static_cast<std::uint8_t>(1 + pick() % 2);
        generate_kill_frenzy(doc, level, request);
        break;
    }
    }
}

void check_history(MissionDocument& doc, std::string_view tag, std::uint32_t seed) {
    LevelState level = loaded_level(std::string(tag), scan_level(doc, tag));
    if (!level.level_line) return;
    std::minstd_rand pick(seed);
    const int reach = doc.line_count;
    const State before = state_of(doc, level, reach);
    std::vector<ChangeRecord> steps;
    const int count = static_cast<int>(pick() % most_commands) + 1;
    for (int i = 0; i < count; ++i) {
        ChangeRecording recording(doc);
        run_command(doc, level, pick);
        steps.push_back(recording.finish());
    }
    const State after = state_of(doc, level, reach);
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) step->undo(doc, level);
    check(state_of(doc, level, reach) == before);
    for (ChangeRecord& step : steps) step.redo(doc, level);
    check(state_of(doc, level, reach) == after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MissionDocument& doc = document();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadOutcome outcome = read_mission_bytes(doc, bytes);
    if (!outcome.ok()) {
        check(doc.line_count == 0);
        return 0;
    }
    // Nothing of an earlier input stays above the lines read.
    check(doc.last_used_line() <= doc.line_count);
    for (int t = 0; t < level_count; ++t) {
        if (!outcome.levels[static_cast<size_t>(t)]) continue;
        const std::string_view tag = level_tags[static_cast<size_t>(t)];
        LevelScan scan = scan_level(doc, tag);
        for (const ScannedObject& object : scan.objects) {
            check(object.line >= 1 && object.line <= line_limit);
            numeric_value(doc.line(object.line));
        }
        if (!scan.level_line) continue;
        // The listing runs up to its end marker, or through empty lines to line_limit.
        const ProgramListing listing = list_program(doc, *scan.level_line);
        for (int line : listing.lines) check(line >= 1 && line <= line_limit);
        if (listing.empty_after > 0) {
            const int next = listing.lines.empty() ? line_limit - listing.empty_after + 1 : listing.lines.back() + 1;
            check(next + listing.empty_after - 1 == line_limit);
            check(doc.line(next).empty() && next > doc.last_used_line());
        }
        HighestNumber highest = find_highest_number(doc, *scan.level_line, 0);
        if (!scan.objects.empty() && doc.line_count < line_limit) {
            LevelState level;
            level.object_tables = scan.object_tables;
            const int first = scan.objects.front().line;
            // As the editor does, a new line goes inside the document.
            const int lines_before = doc.line_count;
            const int at = std::min(highest.holder.value_or(*scan.level_line) + 1, doc.line_count + 1);
            insert_line_at(doc, level.object_tables, at, "1 (0,0,4) PLAYER 0 0");
            check(doc.line_count == lines_before + 1);
            check(remove_line_at(doc, level.object_tables, at));
            check(doc.line_count == lines_before);
            // The numbers the document kept through the two edits are the ones
            // a walk of the edited level finds.
            const HighestNumber kept = level_numbers(doc, *scan.level_line).objects;
            const HighestNumber walked = find_highest_number(doc, *scan.level_line, 0);
            check(kept.highest == walked.highest && kept.holder == walked.holder && kept.marker == walked.marker);
            // Every entry still names a line of its kind.
            const auto kinds = line_kinds(doc);
            for (ObjectKind kind : object_kinds)
                for (int line : level.object_tables.of(kind))
                    check(line >= 1 && line <= doc.line_count && kinds[static_cast<size_t>(line)] == kind);
            // A line above line_count cannot be removed.
            check(!remove_line_at(doc, level.object_tables, doc.line_count + 1));
            check(doc.line_count == lines_before);
            (void)rewrite_coordinates(doc, first, whole_value(scan.objects.front().x), 7);
        }
    }
    for (int t = 0; t < level_count; ++t)
        if (outcome.levels[static_cast<size_t>(t)]) {
            check_history(doc, level_tags[static_cast<size_t>(t)],
                          static_cast<std::uint32_t>(std::hash<std::string_view>{}(bytes)));
            break;
        }
    // What a save writes reads back as the same lines.
    const std::string written = serialize_mission(doc);
    static MissionDocument again;
    if (doc.line_count > 0) {
        check(read_mission_bytes(again, written).ok());
        check(again.line_count == doc.line_count);
        for (int i = 1; i <= doc.line_count; ++i) check(again.line(i) == doc.line(i));
    }
    if (size % 16 == 0) check(!write_mission_file(doc, out_path()));
    return 0;
}
