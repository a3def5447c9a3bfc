#include "level.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>

#include "change_record.h"
#include "document_access.h"
#include "level_walk.h"
#include "script_format.h"

namespace morvex {

std::pair<double, double> object_block(std::string_view line) {
    // x_text and y_text in one walk up to the second comma: a "(" after it
    // would come after the first comma too, and give no x.
    constexpr size_t none = std::string_view::npos;
    size_t open = none, first = none, second = none;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ',') {
            if (first != none) {
                second = i;
                break;
            }
            first = i;
        } else if (c == '(' && open == none) {
            open = i;
        }
    }
    const double x = open == none || first == none || first < open ? 0.0 : plain_number(line.substr(open + 1, first - open - 1));
    const double y = second == none ? 0.0 : plain_number(line.substr(first + 1, second - first - 1));
    return {x, y};
}

LevelScan scan_level(const MissionDocument& doc, std::string_view tag) {
    LevelScan scan;
    // Only the text outside comments counts: a tag, an object or an end
    // marker inside a comment is none.
    scan.level_line = walk_object_part(doc, tag, [&scan](ObjectKind kind, int i, std::string_view entry) {
        auto& table = scan.object_tables.of(kind);
        table.push_back(i);
        auto [x, y] = object_block(entry);
        scan.objects.push_back({kind, static_cast<int>(table.size()), i, x, y});
        return true;
    }).level_line;
    // The level's numbers are walked now, while its lines are at hand, so that
    // the first insert needs no walk of its own.
    if (scan.level_line) level_numbers(doc, *scan.level_line);
    return scan;
}

ProgramListing list_program(const MissionDocument& doc, int level_line) {
    ProgramListing listing;
    if (level_line < 1) return listing;
    int marker = 0;
    bool open = false;
    const int last = doc.last_used_line();
    for (int i = level_line; i <= last; ++i) {
        if (!open && is_end_marker(doc.line(i))) {
            marker = i;
            break;
        }
        open = comment_open_after(doc.line(i), open);
    }
    if (!marker) return listing;
    open = comment_open_after(doc.line(marker), false);
    int i = marker + 1;
    for (; i <= last && (open || !is_end_marker(doc.line(i))); ++i) {
        listing.lines.push_back(i);
        open = comment_open_after(doc.line(i), open);
    }
    // An unclosed program part runs on to line_limit through empty lines.
    if (i > last) listing.empty_after = std::max(0, line_limit - i + 1);
    return listing;
}

std::vector<int> program_listing(const MissionDocument& doc, int level_line) {
    ProgramListing listing = list_program(doc, level_line);
    // The empty lines run on to line_limit.
    for (int i = line_limit - listing.empty_after + 1; i <= line_limit; ++i) listing.lines.push_back(i);
    return std::move(listing.lines);
}

void insert_line_at(MissionDocument& doc, ObjectTables& tables, int p, std::string text) {
    auto numbers = DocumentAccess::take_numbers(doc);
    auto& lines = DocumentAccess::lines(doc);
    if (auto* record = DocumentAccess::record(doc)) record->note_inserted(p, lines[line_limit]);
    lines.move(p, line_limit - p, p + 1);
    lines.set(p, text);
    DocumentAccess::count(doc) += 1;
    tables.shift_from(p, 1);
    if (numbers && numbers->inserted(p, doc.line(p))) DocumentAccess::numbers(doc) = std::move(numbers);
}

bool insert_line_series(MissionDocument& doc, ObjectTables& tables, std::vector<LineInsert> inserts) {
    const int n = static_cast<int>(inserts.size());
    if (n == 0) return true;
    if (doc.line_count + n > line_limit) return false;
    for (int j = 0; j < n; ++j) {
        const int at = inserts[static_cast<size_t>(j)].at;
        if (at < 1 || at > doc.line_count + j + 1 || (j > 0 && at <= inserts[static_cast<size_t>(j - 1)].at))
            return false;
    }
    auto numbers = DocumentAccess::take_numbers(doc);
    auto& lines = DocumentAccess::lines(doc);
    // Insert j pushes out of the table the entry then at line_limit, which is
    // the one j places above it now: every insert lies above it.
    if (auto* record = DocumentAccess::record(doc))
        for (int j = 0; j < n; ++j)
            record->note_inserted(inserts[static_cast<size_t>(j)].at, lines[line_limit - j]);
    // From the bottom up: the entries below insert j (counted before the
    // inserts) move down by j + 1, the last n entries below line_limit drop out.
    int last = line_limit - n;
    for (int j = n - 1; j >= 0; --j) {
        const int first = inserts[static_cast<size_t>(j)].at - j;
        if (last >= first) lines.move(first, last - first + 1, first + j + 1);
        last = first - 1;
    }
    std::vector<std::pair<int, int>> steps;
    for (int j = 0; j < n; ++j) {
        LineInsert& insert = inserts[static_cast<size_t>(j)];
        lines.set(insert.at, insert.text);
        steps.emplace_back(insert.at - j, 1);
        if (numbers && !numbers->inserted(insert.at, doc.line(insert.at))) numbers.reset();
    }
    tables.shift_steps(steps);
    DocumentAccess::count(doc) += n;
    if (numbers) DocumentAccess::numbers(doc) = std::move(numbers);
    return true;
}

bool remove_line_at(MissionDocument& doc, ObjectTables& tables, int p) {
    if (p < 1 || p > doc.line_count) return false;
    auto numbers = DocumentAccess::take_numbers(doc);
    auto& lines = DocumentAccess::lines(doc);
    const int last = doc.line_count;
    // The entries go before the line, so that taking the change back puts the
    // line back first and the entries on it after. Each is noted as an object
    // leaving, with the index it has when it goes.
    const auto named = tables.entries_on(p);
    for (size_t j = 0; j < named.size(); ++j) {
        const auto [kind, index] = named[j];
        int earlier = 0;
        for (size_t i = 0; i < j; ++i) earlier += named[i].first == kind ? 1 : 0;
        if (auto* record = DocumentAccess::record(doc)) record->note_object_removed(kind, index - earlier, p);
        tables.erase_entry(kind, index - earlier);
    }
    tables.shift_range(p + 1, last, -1);
    if (auto* record = DocumentAccess::record(doc)) record->note_removed(p, lines[p]);
    lines.move(p + 1, last - p, p);
    lines.clear(last);
    DocumentAccess::count(doc) -= 1;
    if (numbers && numbers->removed(p)) DocumentAccess::numbers(doc) = std::move(numbers);
    return true;
}

MoveProgress::MoveProgress(int total, const std::function<void(int, int)>& progress)
    : progress_(progress), total_(total), step_(total / 20) {}

void MoveProgress::moved(int n) {
    while (n > 0) {
        const int quiet = std::min(n, quiet_moves());
        done_ += quiet;
        n -= quiet;
        if (progress_ && done_ - reported_ > step_) {
            progress_(done_, total_);
            reported_ = done_;
        }
    }
}

void MoveProgress::finish() const {
    if (progress_) progress_(total_, total_);
}

bool open_lines_at(MissionDocument& doc, ObjectTables& tables, int p, int k,
                   const std::function<void(int, int)>& progress) {
    return open_line_series(doc, tables, {{p, k}}, progress);
}

bool open_line_series(MissionDocument& doc, ObjectTables& tables, const std::vector<LineOpening>& openings,
                      const std::function<void(int, int)>& progress) {
    if (openings.empty()) return true;
    // Per opening: the first of the document's present lines it moves, and how
    // far the lines from there on move in all. Lines opened earlier in the
    // series are tracked as ranges, so that an opening inside one (which moves
    // part of it) still finds the right line.
    std::vector<int> first_line, shift;
    std::vector<std::pair<int, int>> opened; // [first, end) as the series stands
    int count = doc.line_count, previous = 1, moved_by = 0;
    for (const LineOpening& o : openings) {
        if (o.count < 0 || o.at < previous || o.at > count + 1 || count + o.count > line_limit) return false;
        int opened_above = 0;
        std::vector<std::pair<int, int>> kept;
        for (auto [first, end] : opened) {
            opened_above += std::clamp(o.at - first, 0, end - first);
            if (first >= o.at) kept.emplace_back(first + o.count, end + o.count);
            else if (end > o.at) kept.insert(kept.end(), {{first, o.at}, {o.at + o.count, end + o.count}});
            else kept.emplace_back(first, end);
        }
        kept.emplace_back(o.at, o.at + o.count);
        opened = std::move(kept);
        first_line.push_back(o.at - opened_above);
        moved_by += o.count;
        shift.push_back(moved_by);
        count += o.count;
        previous = o.at;
    }
    auto numbers = DocumentAccess::take_numbers(doc);
    if (auto* record = DocumentAccess::record(doc)) {
        for (const LineOpening& o : openings)
            if (o.count > 0) record->note_opened(o.at, o.count, {});
    }
    auto& lines = DocumentAccess::lines(doc);
    MoveProgress reporting(count - openings.front().at + 1, progress);
    // From the bottom up, so that every line moves into an entry already left.
    int last = doc.line_count;
    for (size_t g = openings.size(); g-- > 0;) {
        const int by = shift[g];
        // In runs between reports, so that the moves run without a look at the progress.
        for (int i = last; i >= first_line[g];) {
            const int n = std::min(i - first_line[g] + 1, reporting.quiet_moves());
            if (by > 0) lines.move(i + 1 - n, n, i + 1 - n + by);
            reporting.moved(n);
            i -= n;
        }
        last = std::min(last, first_line[g] - 1);
    }
    for (auto [first, end] : opened)
        for (int i = first; i < end; ++i) lines.clear(i);
    DocumentAccess::count(doc) = count;
    std::vector<std::pair<int, int>> steps;
    for (size_t g = 0; g < openings.size(); ++g) {
        steps.emplace_back(first_line[g], openings[g].count);
        if (numbers && !numbers->opened(openings[g].at, openings[g].count)) numbers.reset();
    }
    tables.shift_steps(steps);
    if (numbers) DocumentAccess::numbers(doc) = std::move(numbers);
    reporting.finish();
    return true;
}

int add_object(MissionDocument& doc, ObjectTables& tables, ObjectKind kind, int line) {
    const int index = tables.count(kind) + 1;
    tables.insert_entry(kind, index, line);
    if (auto* record = DocumentAccess::record(doc)) record->note_object_added(kind, index, line);
    return index;
}

void drop_object(MissionDocument& doc, ObjectTables& tables, ObjectKind kind, int index) {
    if (!tables.has(kind, index)) return;
    if (auto* record = DocumentAccess::record(doc)) record->note_object_removed(kind, index, tables.line_of(kind, index));
    tables.erase_entry(kind, index);
}

void replace_object_tables(MissionDocument& doc, ObjectTables& tables, ObjectTables fresh) {
    if (fresh == tables) return;
    if (auto* record = DocumentAccess::record(doc)) record->note_tables(std::move(tables));
    tables = std::move(fresh);
}

bool rewrite_coordinates(MissionDocument& doc, int line_index, long long x, long long y) {
    // The first co-ordinates outside comments; an object line starts outside one.
    auto rebuilt = replace_coordinates(doc.line(line_index),
                                       std::to_string(x) + "," + std::to_string(y) + ",4");
    if (!rebuilt) return false;
    replace_line(doc, line_index, std::move(*rebuilt));
    return true;
}

void replace_line(MissionDocument& doc, int i, std::string_view text) {
    if (doc.line(i) == text) return;
    auto numbers = DocumentAccess::take_numbers(doc);
    auto& lines = DocumentAccess::lines(doc);
    if (auto* record = DocumentAccess::record(doc)) record->note_replaced(i, lines[i]);
    if (numbers && numbers->replaced(i, lines[i], text)) DocumentAccess::numbers(doc) = std::move(numbers);
    lines.set(i, text);
}

namespace {

// Lines that already hold their new text are left out, as replace_line
// leaves them; `lines` loses them. `write` gives the lines that change
// their texts and hands back where their old ones lie, for the record.
template <class Write>
void replace_changed(MissionDocument& doc, std::vector<LineText>& lines, std::string_view text, Write write) {
    auto numbers = DocumentAccess::take_numbers(doc);
    auto& table = DocumentAccess::lines(doc);
    size_t kept = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const LineText l = lines[k];
        const std::string_view now = table[l.line], after = text.substr(l.begin, l.length);
        if (now == after) continue;
        lines[kept++] = l;
        if (numbers && !numbers->replaced(l.line, now, after)) numbers.reset();
    }
    lines.resize(kept);
    if (!lines.empty()) {
        LineTable::KeptTexts old = write(table, lines);
        if (auto* record = DocumentAccess::record(doc)) record->note_lines_replaced(std::move(lines), std::move(old));
    }
    if (numbers) DocumentAccess::numbers(doc) = std::move(numbers);
}

} // namespace

void replace_lines(MissionDocument& doc, std::span<const LineText> lines, std::string_view text) {
    // The texts are copied first: they may lie in the table's own store.
    ByteStore copy;
    copy.append(text);
    replace_lines(doc, std::vector<LineText>(lines.begin(), lines.end()), std::move(copy));
}

void replace_lines(MissionDocument& doc, std::span<const LineText> lines, ByteStore&& text) {
    replace_lines(doc, std::vector<LineText>(lines.begin(), lines.end()), std::move(text));
}

void replace_lines(MissionDocument& doc, std::vector<LineText>&& lines, ByteStore&& text) {
    const std::string_view view(text.data(), text.size());
    replace_changed(doc, lines, view, [&](LineTable& table, std::vector<LineText>& written) {
        return table.swap_texts(written, std::move(text));
    });
}

bool append_line(MissionDocument& doc, std::string text) {
    ObjectTables none;
    if (!open_lines_at(doc, none, doc.line_count + 1, 1)) return false;
    replace_line(doc, doc.line_count, std::move(text));
    return true;
}

void set_level_header(MissionDocument& doc, LevelState& level, std::string tag, int line) {
    if (tag == level.current_level && line == level.level_line) return;
    if (auto* record = DocumentAccess::record(doc)) record->note_header(level.level_line, level.current_level);
    DocumentAccess::current_level(level) = std::move(tag);
    DocumentAccess::level_line(level) = line;
}

LevelState loaded_level(std::string tag, LevelScan scan) {
    LevelState level;
    DocumentAccess::current_level(level) = std::move(tag);
    DocumentAccess::level_line(level) = scan.level_line.value_or(0);
    level.object_tables = std::move(scan.object_tables);
    return level;
}

HighestNumber find_highest_number(const MissionDocument& doc, int first, double start) {
    HighestNumber result{start, std::nullopt, std::nullopt};
    result.marker = walk_part(doc, first, [&result](int i, double number) { keep_highest(result, i, number); });
    return result;
}

bool comment_open_at(const MissionDocument& doc, int from, int line) {
    // The level's kept numbers know whether its lines hold a comment at all.
    if (const auto& index = DocumentAccess::numbers(doc); index && index->uncommented_before(from, line)) return false;
    bool open = false;
    for (int i = std::max(from, 1); i < line && i <= doc.line_count; ++i) open = comment_open_after(doc.line(i), open);
    return open;
}

int outside_comments_from(const MissionDocument& doc, int from, int p) {
    bool open = comment_open_at(doc, from, p);
    for (int i = p; open && i <= doc.line_count; ++i) {
        open = comment_open_after(doc.line(i), open);
        if (!open) return i + 1;
    }
    return p;
}

std::optional<double> free_number_run(const MissionDocument& doc, int level_line, int count,
                                      const std::vector<double>& taken) {
    constexpr int top = static_cast<int>(highest_game_number);
    if (count < 1 || count > top || level_line < 1) return std::nullopt;
    std::vector<bool> used(static_cast<size_t>(top) + 1, false);
    auto mark = [&used](double number) {
        if (number >= 0 && number <= highest_game_number && number == std::floor(number))
            used[static_cast<size_t>(number)] = true;
    };
    for (double number : taken) mark(number);
    const auto marker = walk_part(doc, level_line, [&](int, double number) { mark(number); });
    if (marker) walk_part(doc, *marker, [&](int, double number) { mark(number); });
    int run = 0;
    for (int n = 1; n <= top; ++n) {
        run = used[static_cast<size_t>(n)] ? 0 : run + 1;
        if (run == count) return static_cast<double>(n - count + 1);
    }
    return std::nullopt;
}

const LevelNumbers& level_numbers(const MissionDocument& doc, int level_line) {
    auto& index = DocumentAccess::numbers(doc);
    if (!index || index->level_line != level_line) index = LevelNumberIndex::build(doc, level_line);
    return index->numbers;
}

bool LevelNumbers::program_uses(double number) const {
    return std::find(program_numbers.begin(), program_numbers.end(), number) != program_numbers.end();
}

} // namespace morvex
