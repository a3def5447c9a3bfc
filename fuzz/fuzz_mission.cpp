// Feeds arbitrary bytes through reading, the level scan of every tag, the
// program listing, the line edits and writing. Each input is read into an
// empty document, so that a run frees all it allocates (libFuzzer runs an
// input again to look for a leak whenever a run leaves more allocated than it
// found). What a save writes is read back into a second document that still
// holds the lines of the input before, so that reading over a longer earlier
// file is checked to leave nothing of it above the new lines.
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

// Made once: a new document's table of 60001 entries would cost every input
// its allocation.
MissionDocument& document() {
    static MissionDocument doc;
    return doc;
}

// The file a save writes, alone in a folder of its own: a save looks through
// its folder for copies a killed save left, which in a shared /tmp means
// reading thousands of names. The folder is in memory where the system has
// such a folder: the save's code is the same, and a sync of the disk, which
// took more time than the rest of the input's run, is nothing the target
// checks. Both go when the run ends.
const std::string& out_path() {
    static const std::string path = [] {
        const char* temp = std::getenv("TMPDIR");
        std::string base = temp && *temp ? temp : "/tmp";
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string folder = base + "/morvex-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data())) std::abort();
        static std::string made;
        made = folder;
        std::atexit([] {
            ::unlink((made + "/out.ini").c_str());
            ::rmdir(made.c_str());
        });
        return folder + "/out.ini";
    }();
    return path;
}

constexpr int most_commands = 8;

// The target's own bookkeeping (copies and comparisons of the whole table)
// is built without coverage counters: which of its branches a run takes says
// nothing of the code under test, and counting them for every line of a
// 60000-line input cost more than the edits it checks.
#define BOOKKEEPING __attribute__((no_sanitize("coverage")))

// The entries a history can reach: the document, the most lines its commands
// can add and a margin, and the table's top, where an insert pushes its last
// line out. Every entry above the table's last line in use is empty, so each
// part runs up to that line with its trailing empty entries dropped: two
// states are equal when the parts are. `visit` gets each entry of the two
// parts in turn, with 0 standing between them.
template <class Visit>
BOOKKEEPING void visit_state(const MissionDocument& doc, int first_count, Visit visit) {
    const LineTable& table = doc.mission_lines.get();
    const int reach = first_count + most_commands * frenzy_line_count(FrenzyStyle::tank) + 64;
    const int top = std::min(reach, line_limit - 64);
    const int end = doc.last_used_line() + 1;
    auto part = [&table, &visit](int first, int stop) {
        while (stop > first && table[stop - 1].empty()) --stop;
        for (int i = first; i < stop; ++i) visit(i, table[i]);
    };
    part(1, std::min(top, end));
    visit(0, std::string_view());
    part(line_limit - 64, std::min(table.size(), end));
}

// The reachable entries and the level's place, kept in one buffer: copying
// each line into a string of its own cost more than the commands themselves.
struct State {
    std::string bytes;
    std::vector<std::pair<int, std::uint32_t>> entries; // entry number (0 between the parts), end in bytes
    int line_count = 0;
    std::string tag;
    int header = 0;
    // Undo gives back the object tables with the lines, entry for entry.
    ObjectTables tables;
};

BOOKKEEPING State state_of(const MissionDocument& doc, const LevelState& level, int first_count) {
    State state;
    visit_state(doc, first_count, [&state](int i, std::string_view text) {
        state.bytes += text;
        state.entries.emplace_back(i, static_cast<std::uint32_t>(state.bytes.size()));
    });
    state.line_count = doc.line_count;
    state.tag = level.current_level;
    state.header = level.level_line;
    state.tables = level.object_tables;
    return state;
}

// Whether the document and the level are as `state` holds them.
BOOKKEEPING bool same_state(const MissionDocument& doc, const LevelState& level, int first_count, const State& state) {
    if (doc.line_count != state.line_count || level.current_level != state.tag || level.level_line != state.header ||
        !(level.object_tables == state.tables))
        return false;
    std::size_t n = 0;
    bool same = true;
    visit_state(doc, first_count, [&](int i, std::string_view text) {
        if (!same || n == state.entries.size() || state.entries[n].first != i) {
            same = false;
            return;
        }
        const std::uint32_t begin = n == 0 ? 0 : state.entries[n - 1].second;
        same = std::string_view(state.bytes).substr(begin, state.entries[n].second - begin) == text;
        ++n;
    });
    return same && n == state.entries.size();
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
    check(same_state(doc, level, reach, before));
    for (ChangeRecord& step : steps) step.redo(doc, level);
    check(same_state(doc, level, reach, after));
}

} // namespace

namespace {

// Whether `a` holds `b`'s lines 1..line_count, and nothing above them up to
// line `held`.
BOOKKEEPING bool same_lines(const MissionDocument& a, const MissionDocument& b, int held) {
    if (a.line_count != b.line_count) return false;
    for (int i = 1; i <= b.line_count; ++i)
        if (a.line(i) != b.line(i)) return false;
    for (int i = a.line_count + 1; i <= held; ++i)
        if (!a.line(i).empty()) return false;
    return true;
}

// What a save writes reads back as the same lines, and nothing of the earlier
// input's lines stays above them.
void check_written(const MissionDocument& doc, std::size_t size) {
    const std::string written = serialize_mission(doc);
    static MissionDocument again;
    static int again_held = 0; // the lines `again` holds from the input before
    if (doc.line_count > 0) {
        check(read_mission_bytes(again, written).ok());
        check(again.last_used_line() <= again.line_count);
        check(same_lines(again, doc, again_held));
        again_held = again.line_count;
    }
    if (size % 16 == 0) check(!write_mission_file(doc, out_path()));
}

void run_input(MissionDocument& doc, std::string_view bytes) {
    ReadOutcome outcome = read_mission_bytes(doc, bytes);
    if (!outcome.ok()) {
        check(doc.line_count == 0);
        return;
    }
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
            // Every entry still names a line of its kind. The kinds are read up
            // to the last line an entry names: a line's kind depends only on
            // the lines above it.
            int last_named = 0;
            for (ObjectKind kind : object_kinds)
                for (int line : level.object_tables.of(kind)) {
                    check(line >= 1 && line <= doc.line_count);
                    last_named = std::max(last_named, line);
                }
            const auto kinds = line_kinds(doc, last_named);
            for (ObjectKind kind : object_kinds)
                for (int line : level.object_tables.of(kind)) check(kinds[static_cast<size_t>(line)] == kind);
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
    check_written(doc, bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MissionDocument& doc = document();
    run_input(doc, std::string_view(reinterpret_cast<const char*>(data), size));
    // The next input finds the document empty, as this one did.
    check(!read_mission_bytes(doc, {}).ok() && doc.last_used_line() == 0);
    return 0;
}
