#include "change_record.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "document_access.h"

namespace morvex {

namespace {

using Access = DocumentAccess;

// Takes copies of lines first..first+count-1 out of the table; nothing when
// they are all empty, which is what an opening leaves as a rule.
std::vector<std::string> take_lines(MissionDocument& doc, int first, int count) {
    const LineTable& lines = doc.mission_lines;
    bool any = false;
    for (int i = first; i < first + count && !any; ++i) any = !lines[i].empty();
    if (!any) return {};
    return lines.texts(first, first + count);
}

void put_lines(MissionDocument& doc, int first, int count, std::vector<std::string>&& texts) {
    LineTable& lines = Access::lines(doc);
    for (int j = 0; j < count; ++j) {
        if (texts.empty()) lines.clear(first + j);
        else lines.set(first + j, texts[static_cast<size_t>(j)]);
    }
    texts.clear();
    texts.shrink_to_fit();
}

// Tells the changes of the level's objects as a record is taken back or done
// again. Lines whose object may have moved are gathered, and matched with the
// tables in one pass before the next change that moves lines or entries.
class Teller {
public:
    explicit Teller(ObjectChanges* out) : out_(out) {}

    void told(ObjectChange::What what, ObjectKind kind, int index) {
        if (out_) out_->changes.push_back({what, kind, index});
    }
    void tables_replaced() {
        if (out_) out_->tables_replaced = true;
    }
    // Line `at` went from `before` to `after`.
    void rewritten(int at, std::string_view before, std::string_view after) {
        if (out_ && object_block(before) != object_block(after)) lines_.push_back(at);
    }
    // The rewritten lines gathered so far are told as the objects on them.
    void flush(const ObjectTables& tables) {
        if (lines_.empty()) return;
        std::sort(lines_.begin(), lines_.end());
        lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
        std::vector<std::pair<ObjectKind, int>> on;
        for (int line : lines_) {
            const auto named = tables.entries_on(line);
            on.insert(on.end(), named.begin(), named.end());
        }
        // By kind, then by index.
        std::sort(on.begin(), on.end(), [](const auto& a, const auto& b) {
            return kind_slot(a.first) != kind_slot(b.first) ? kind_slot(a.first) < kind_slot(b.first)
                                                            : a.second < b.second;
        });
        for (auto [kind, index] : on) rewrites_.push_back({ObjectChange::What::rewritten, kind, index});
        lines_.clear();
    }
    // The rewritten objects, with the index each has after the later changes.
    void finish(const ObjectTables& tables) {
        flush(tables);
        if (!out_) return;
        out_->changes.insert(out_->changes.end(), rewrites_.begin(), rewrites_.end());
    }
    // A later added or removed object moves the index of a rewritten one.
    void follow(ObjectChange::What what, ObjectKind kind, int index) {
        std::vector<ObjectChange> kept;
        for (ObjectChange r : rewrites_) {
            if (r.kind == kind && what == ObjectChange::What::added && index <= r.index) ++r.index;
            else if (r.kind == kind && what == ObjectChange::What::removed && index < r.index) --r.index;
            else if (r.kind == kind && what == ObjectChange::What::removed && index == r.index) continue;
            kept.push_back(r);
        }
        rewrites_ = std::move(kept);
    }

    void placed(ObjectKind kind, int index) {
        if (out_) rewrites_.push_back({ObjectChange::What::rewritten, kind, index});
    }

private:
    ObjectChanges* out_;
    std::vector<int> lines_;
    std::vector<ObjectChange> rewrites_;
};

// The level's numbers the document keeps (level_numbers), taken out while a
// record is taken back or done again and updated change by change as the edit
// functions update them; let go when a change is one they cannot follow.
class KeptNumbers {
public:
    explicit KeptNumbers(MissionDocument& doc) : doc_(doc), index_(Access::take_numbers(doc)) {}
    ~KeptNumbers() {
        if (index_) Access::numbers(doc_) = std::move(index_);
    }
    KeptNumbers(const KeptNumbers&) = delete;
    KeptNumbers& operator=(const KeptNumbers&) = delete;

    void inserted(int p, std::string_view text) { keep(index_ && index_->inserted(p, text)); }
    void removed(int p, int count = 1) {
        for (int k = 0; k < count && index_; ++k) {
            // Taking out the line with the object part's highest number (what
            // Undo of an insert does) would count a big part's numbers again:
            // letting them go costs less, and the next edit walks the level.
            if (index_->numbers.objects.holder == p) drop();
            else keep(index_->removed(p));
        }
    }
    void opened(int p, int count) { keep(index_ && index_->opened(p, count)); }
    // Lines p.. of an opening done again get back their texts.
    void filled(int p, const std::vector<std::string>& texts) {
        for (size_t j = 0; j < texts.size() && index_; ++j)
            keep(index_->replaced(p + static_cast<int>(j), std::string_view(), texts[j]));
    }
    void replaced(int i, std::string_view before, std::string_view after) {
        keep(index_ && index_->replaced(i, before, after));
    }
    void drop() { index_.reset(); }

private:
    void keep(bool held) {
        if (!held) index_.reset();
    }
    MissionDocument& doc_;
    std::unique_ptr<LevelNumberIndex> index_;
};

// The change moves lines or entries: the lines gathered are told first.
bool moves_lines(LineChange::Kind kind) {
    return kind != LineChange::Kind::replaced && kind != LineChange::Kind::lines_replaced &&
           kind != LineChange::Kind::header;
}

// The lines of the change take the texts it holds, and it keeps theirs.
void swap_lines(LineChange& c, LineTable& lines, Teller& teller, KeptNumbers& numbers) {
    ReplacedLines& r = c.replaced.front();
    for (const LineText& l : r.places) {
        const std::string_view now = lines[l.line], other = r.kept.text_of(l);
        numbers.replaced(l.line, now, other);
        teller.rewritten(l.line, now, other);
    }
    const LineTable::KeptTexts held = std::move(r.kept);
    r.kept = lines.swap_texts(r.places, held);
}

// Entry `at` takes `text`, and `text` takes what the entry held.
void swap_line(LineTable& lines, int at, std::string& text, Teller& teller) {
    std::string held(lines[at]);
    lines.set(at, text);
    teller.rewritten(at, held, text);
    text = std::move(held);
}

void add_entry(ObjectTables& tables, const LineChange& c, Teller& teller) {
    tables.insert_entry(c.object, c.count, c.at);
    teller.follow(ObjectChange::What::added, c.object, c.count);
    teller.told(ObjectChange::What::added, c.object, c.count);
    // Placed where its line says once every change is done, by the index it has then.
    teller.placed(c.object, c.count);
}

void erase_entry(ObjectTables& tables, const LineChange& c, Teller& teller) {
    tables.erase_entry(c.object, c.count);
    teller.follow(ObjectChange::What::removed, c.object, c.count);
    teller.told(ObjectChange::What::removed, c.object, c.count);
}

void swap_tables(LevelState& level, std::vector<ObjectTables>& kept, const LineChange& c, Teller& teller) {
    std::swap(level.object_tables, kept[static_cast<size_t>(c.count)]);
    teller.tables_replaced();
}

void take_back(LineChange& c, MissionDocument& doc, LevelState& level, std::vector<ObjectTables>& kept,
               Teller& teller, KeptNumbers& numbers) {
    LineTable& lines = Access::lines(doc);
    int& count = Access::count(doc);
    ObjectTables& tables = level.object_tables;
    if (moves_lines(c.kind)) teller.flush(tables);
    switch (c.kind) {
    case LineChange::Kind::replaced:
        numbers.replaced(c.at, lines[c.at], c.text);
        swap_line(lines, c.at, c.text, teller);
        break;
    case LineChange::Kind::inserted: {
        numbers.removed(c.at);
        std::string inserted(lines[c.at]);
        lines.move(c.at + 1, line_limit - c.at, c.at);
        lines.set(line_limit, c.text);
        c.text = std::move(inserted);
        count -= 1;
        tables.shift_from(c.at + 1, -1);
        break;
    }
    case LineChange::Kind::removed: {
        numbers.inserted(c.at, c.text);
        lines.move(c.at, count + 1 - c.at, c.at + 1);
        lines.set(c.at, c.text);
        c.text = std::string();
        tables.shift_range(c.at, count, 1);
        count += 1;
        break;
    }
    case LineChange::Kind::opened: {
        numbers.removed(c.at, c.count);
        std::vector<std::string> opened = take_lines(doc, c.at, c.count);
        const int old_count = count - c.count;
        lines.move(c.at + c.count, old_count + 1 - c.at, c.at);
        put_lines(doc, old_count + 1, c.count, std::move(c.texts));
        c.texts = std::move(opened);
        count = old_count;
        tables.shift_from(c.at + c.count, -c.count);
        break;
    }
    case LineChange::Kind::lines_replaced: swap_lines(c, lines, teller, numbers); break;
    case LineChange::Kind::header:
        numbers.drop();
        std::swap(Access::current_level(level), c.text);
        std::swap(Access::level_line(level), c.at);
        break;
    case LineChange::Kind::object_added: erase_entry(tables, c, teller); break;
    case LineChange::Kind::object_removed: add_entry(tables, c, teller); break;
    case LineChange::Kind::tables_replaced: swap_tables(level, kept, c, teller); break;
    }
}

void do_again(LineChange& c, MissionDocument& doc, LevelState& level, std::vector<ObjectTables>& kept,
              Teller& teller, KeptNumbers& numbers) {
    LineTable& lines = Access::lines(doc);
    int& count = Access::count(doc);
    ObjectTables& tables = level.object_tables;
    if (moves_lines(c.kind)) teller.flush(tables);
    switch (c.kind) {
    case LineChange::Kind::replaced:
    case LineChange::Kind::lines_replaced:
    case LineChange::Kind::header:
    case LineChange::Kind::tables_replaced: take_back(c, doc, level, kept, teller, numbers); break; // a swap both ways
    case LineChange::Kind::inserted: {
        numbers.inserted(c.at, c.text);
        std::string pushed_out(lines[line_limit]);
        lines.move(c.at, line_limit - c.at, c.at + 1);
        lines.set(c.at, c.text);
        c.text = std::move(pushed_out);
        count += 1;
        tables.shift_from(c.at, 1);
        break;
    }
    case LineChange::Kind::removed: {
        numbers.removed(c.at);
        const int last = count;
        c.text = std::string(lines[c.at]);
        lines.move(c.at + 1, last - c.at, c.at);
        lines.clear(last);
        count -= 1;
        tables.shift_range(c.at + 1, last, -1);
        break;
    }
    case LineChange::Kind::opened: {
        numbers.opened(c.at, c.count);
        numbers.filled(c.at, c.texts);
        std::vector<std::string> overwritten = take_lines(doc, count + 1, c.count);
        lines.move(c.at, count + 1 - c.at, c.at + c.count);
        put_lines(doc, c.at, c.count, std::move(c.texts));
        c.texts = std::move(overwritten);
        count += c.count;
        tables.shift_from(c.at, c.count);
        break;
    }
    case LineChange::Kind::object_added: add_entry(tables, c, teller); break;
    case LineChange::Kind::object_removed: erase_entry(tables, c, teller); break;
    }
}

std::size_t text_bytes(const std::string& text) {
    // Short texts live inside the string itself.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

} // namespace

// -- Several openings in a row (a kill frenzy makes three) are taken back and
// done again in one pass over the table instead of one pass each.

namespace {

struct OpenedRange {
    int first;
    int count;
    LineChange* change;
};

// Where each opening of the run lies once all of them are done, in file
// order; nothing when a later opening split an earlier one's lines.
std::optional<std::vector<OpenedRange>> ranges_when_done(LineChange* begin, LineChange* end) {
    std::vector<OpenedRange> ranges;
    for (LineChange* c = begin; c != end; ++c) {
        for (OpenedRange& r : ranges) {
            if (c->at <= r.first) r.first += c->count;
            else if (c->at < r.first + r.count) return std::nullopt;
        }
        ranges.push_back({c->at, c->count, c});
    }
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return ranges;
}

bool overwrote_nothing(LineChange* begin, LineChange* end) {
    return std::all_of(begin, end, [](const LineChange& c) { return c.texts.empty(); });
}

int total_count(const std::vector<OpenedRange>& ranges) {
    int total = 0;
    for (const OpenedRange& r : ranges) total += r.count;
    return total;
}

// Takes back openings [begin, end), all done, when none overwrote an entry
// above line_count: the opened lines leave, the rest close up in one pass.
bool close_together(MissionDocument& doc, ObjectTables& tables, KeptNumbers& numbers, LineChange* begin,
                    LineChange* end) {
    auto ranges = ranges_when_done(begin, end);
    if (!ranges || !overwrote_nothing(begin, end)) return false;
    for (LineChange* c = end; c != begin;) {
        --c;
        numbers.removed(c->at, c->count);
    }
    for (auto r = ranges->rbegin(); r != ranges->rend(); ++r) tables.shift_from(r->first + r->count, -r->count);
    int& count = Access::count(doc);
    LineTable& lines = Access::lines(doc);
    for (OpenedRange& r : *ranges) r.change->texts = take_lines(doc, r.first, r.count);
    int write = ranges->front().first;
    size_t next = 0;
    for (int read = write; read <= count;) {
        if (next < ranges->size() && read == (*ranges)[next].first) {
            read += (*ranges)[next++].count;
            continue;
        }
        // The lines up to the next opened range move up together.
        const int stop = next < ranges->size() ? std::min((*ranges)[next].first, count + 1) : count + 1;
        lines.move(read, stop - read, write);
        write += stop - read;
        read = stop;
    }
    for (int i = write; i <= count; ++i) lines.clear(i);
    count -= total_count(*ranges);
    return true;
}

// Does openings [begin, end) again, all undone, when the entries above
// line_count they will overwrite are empty: one pass from the end.
bool open_together(MissionDocument& doc, ObjectTables& tables, KeptNumbers& numbers, LineChange* begin,
                   LineChange* end) {
    auto ranges = ranges_when_done(begin, end);
    if (!ranges) return false;
    int& count = Access::count(doc);
    const int total = total_count(*ranges);
    LineTable& lines = Access::lines(doc);
    for (int i = count + 1; i <= count + total; ++i)
        if (!lines[i].empty()) return false;
    for (const OpenedRange& r : *ranges) tables.shift_from(r.first, r.count);
    for (LineChange* c = begin; c != end; ++c) numbers.opened(c->at, c->count);
    for (const OpenedRange& r : *ranges) numbers.filled(r.first, r.change->texts);
    int read = count;
    int next = static_cast<int>(ranges->size()) - 1;
    for (int write = count + total; write >= ranges->front().first;) {
        const OpenedRange* r = next >= 0 ? &(*ranges)[static_cast<size_t>(next)] : nullptr;
        if (r && write == r->first + r->count - 1) {
            put_lines(doc, r->first, r->count, std::move(r->change->texts));
            write -= r->count;
            --next;
            continue;
        }
        // The lines down to the end of the range before move down together.
        const int stop = next >= 0 ? r->first + r->count - 1 : ranges->front().first - 1;
        const int n = write - stop;
        lines.move(read - n + 1, n, write - n + 1);
        write -= n;
        read -= n;
    }
    count += total;
    return true;
}

// The end of the run of openings that starts at `at`.
size_t openings_from(const std::vector<LineChange>& changes, size_t at) {
    while (at < changes.size() && changes[at].kind == LineChange::Kind::opened) ++at;
    return at;
}

} // namespace

void ChangeRecord::undo(MissionDocument& doc, LevelState& level, ObjectChanges* told) {
    Teller teller(told);
    KeptNumbers numbers(doc);
    for (size_t end = changes_.size(); end > 0;) {
        size_t first = end;
        while (first > 0 && changes_[first - 1].kind == LineChange::Kind::opened) --first;
        if (end - first >= 2) {
            teller.flush(level.object_tables);
            if (close_together(doc, level.object_tables, numbers, &changes_[first], changes_.data() + end)) {
                end = first;
                continue;
            }
        }
        take_back(changes_[--end], doc, level, tables_, teller, numbers);
    }
    teller.finish(level.object_tables);
}

void ChangeRecord::redo(MissionDocument& doc, LevelState& level, ObjectChanges* told) {
    Teller teller(told);
    KeptNumbers numbers(doc);
    for (size_t first = 0; first < changes_.size();) {
        const size_t end = openings_from(changes_, first);
        if (end - first >= 2) {
            teller.flush(level.object_tables);
            if (open_together(doc, level.object_tables, numbers, &changes_[first], changes_.data() + end)) {
                first = end;
                continue;
            }
        }
        do_again(changes_[first++], doc, level, tables_, teller, numbers);
    }
    teller.finish(level.object_tables);
}

std::size_t ChangeRecord::memory_bytes() const {
    std::size_t bytes = sizeof(*this) + changes_.capacity() * sizeof(LineChange) +
                        opened_.capacity() * sizeof(opened_[0]);
    for (const LineChange& c : changes_) {
        bytes += text_bytes(c.text) + c.texts.capacity() * sizeof(std::string);
        for (const ReplacedLines& r : c.replaced) {
            bytes += sizeof(r) + r.places.capacity() * sizeof(LineText);
            // The texts kept in the line table's stores, counted as the record's own.
            for (const LineText& l : r.places) bytes += l.length;
        }
        for (const std::string& t : c.texts) bytes += text_bytes(t);
    }
    bytes += (tables_.capacity() - tables_.size()) * sizeof(ObjectTables);
    for (const ObjectTables& t : tables_) bytes += t.memory_bytes();
    return bytes;
}

void ChangeRecord::append(const ChangeRecord& later) {
    for (const LineChange& c : later.changes_) {
        const bool same_line_again = c.kind == LineChange::Kind::replaced && !changes_.empty() &&
                                     changes_.back().kind == LineChange::Kind::replaced &&
                                     changes_.back().at == c.at;
        if (same_line_again) continue;
        changes_.push_back(c);
        if (c.kind == LineChange::Kind::tables_replaced) {
            changes_.back().count = static_cast<int>(tables_.size());
            tables_.push_back(later.tables_[static_cast<size_t>(c.count)]);
        }
    }
}

bool ChangeRecord::inside_opened(int line) const {
    return std::any_of(opened_.begin(), opened_.end(),
                       [line](const auto& range) { return line >= range.first && line < range.second; });
}

// Lines from `at` on moved by `delta`. An opened range that the move splits
// is no longer whole and is forgotten (later replacements inside it are noted
// one by one), as is one whose last line was pushed out of the table.
void ChangeRecord::shift_opened(int at, int delta) {
    std::vector<std::pair<int, int>> kept;
    for (auto [first, end] : opened_) {
        const bool moves = delta > 0 ? first >= at : first > at;
        if (moves) {
            first += delta;
            end += delta;
        } else if (at < end && (delta < 0 || at > first)) {
            continue;
        }
        if (end <= line_limit + 1) kept.emplace_back(first, end);
    }
    opened_ = std::move(kept);
}

void ChangeRecord::note_replaced(int at, std::string_view old_text) {
    if (inside_opened(at)) return;
    changes_.push_back({LineChange::Kind::replaced, at, 1, std::string(old_text), {}});
}

void ChangeRecord::note_lines_replaced(std::vector<LineText> places, LineTable::KeptTexts kept) {
    if (places.empty()) return;
    LineChange c{LineChange::Kind::lines_replaced, places.front().line, 1, {}, {}};
    int last = c.at;
    for (const LineText& l : places) {
        c.at = std::min(c.at, l.line);
        last = std::max(last, l.line);
    }
    c.count = last - c.at + 1;
    c.replaced.push_back({std::move(places), std::move(kept)});
    changes_.push_back(std::move(c));
}

void ChangeRecord::note_inserted(int at, std::string_view pushed_out) {
    shift_opened(at, 1);
    changes_.push_back({LineChange::Kind::inserted, at, 1, std::string(pushed_out), {}});
}

void ChangeRecord::note_removed(int at, std::string_view removed) {
    shift_opened(at, -1);
    changes_.push_back({LineChange::Kind::removed, at, 1, std::string(removed), {}});
}

void ChangeRecord::note_opened(int at, int count, std::vector<std::string> overwritten) {
    shift_opened(at, count);
    opened_.emplace_back(at, at + count);
    changes_.push_back({LineChange::Kind::opened, at, count, {}, std::move(overwritten)});
}

void ChangeRecord::note_header(int old_line, const std::string& old_tag) {
    changes_.push_back({LineChange::Kind::header, old_line, 0, old_tag, {}});
}

void ChangeRecord::note_object_added(ObjectKind kind, int index, int line) {
    changes_.push_back({LineChange::Kind::object_added, line, index, {}, {}, kind});
}

void ChangeRecord::note_object_removed(ObjectKind kind, int index, int line) {
    changes_.push_back({LineChange::Kind::object_removed, line, index, {}, {}, kind});
}

void ChangeRecord::note_tables(ObjectTables old_tables) {
    old_tables.shrink();
    changes_.push_back({LineChange::Kind::tables_replaced, 0, static_cast<int>(tables_.size()), {}, {}});
    tables_.push_back(std::move(old_tables));
}

void ChangeRecord::close() {
    opened_.clear();
    opened_.shrink_to_fit();
    changes_.shrink_to_fit();
}

ChangeRecording::ChangeRecording(MissionDocument& doc) : doc_(doc) {
    if (Access::record(doc_)) throw std::logic_error("a change record is already open on the document");
    Access::record(doc_) = &record_;
}

ChangeRecording::~ChangeRecording() {
    if (open_) Access::record(doc_) = nullptr;
}

ChangeRecord ChangeRecording::finish() {
    Access::record(doc_) = nullptr;
    open_ = false;
    record_.close();
    return std::move(record_);
}

ChangeRecord ChangeRecording::cut() {
    ChangeRecord done = std::move(record_);
    done.close();
    record_ = ChangeRecord();
    return done;
}

} // namespace morvex
