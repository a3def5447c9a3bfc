#include "change_record.h"

#include <algorithm>
#include <stdexcept>

#include "document_access.h"

namespace morvex {

namespace {

using Access = DocumentAccess;

// Moves lines first..first+count-1 out of the table; nothing when they are
// all empty, which is what an opening leaves as a rule.
std::vector<std::string> take_lines(MissionDocument& doc, int first, int count) {
    std::vector<std::string> taken;
    bool any = false;
    for (int i = first; i < first + count && !any; ++i) any = !Access::line(doc, i).empty();
    if (!any) return taken;
    taken.reserve(static_cast<size_t>(count));
    for (int i = first; i < first + count; ++i) taken.push_back(std::move(Access::line(doc, i)));
    return taken;
}

void put_lines(MissionDocument& doc, int first, int count, std::vector<std::string>&& texts) {
    for (int j = 0; j < count; ++j) {
        std::string& entry = Access::line(doc, first + j);
        if (texts.empty()) entry.clear();
        else entry = std::move(texts[static_cast<size_t>(j)]);
    }
    texts.clear();
    texts.shrink_to_fit();
}

void take_back(LineChange& c, MissionDocument& doc, LevelState& level) {
    auto& lines = Access::lines(doc);
    int& count = Access::count(doc);
    switch (c.kind) {
    case LineChange::Kind::replaced: std::swap(Access::line(doc, c.at), c.text); break;
    case LineChange::Kind::inserted: {
        std::string inserted = std::move(lines[static_cast<size_t>(c.at)]);
        lines.erase(lines.begin() + c.at);
        lines.insert(lines.begin() + line_limit, std::move(c.text));
        c.text = std::move(inserted);
        count -= 1;
        break;
    }
    case LineChange::Kind::removed: {
        for (int i = count + 1; i > c.at; --i) Access::line(doc, i) = std::move(Access::line(doc, i - 1));
        Access::line(doc, c.at) = std::move(c.text);
        c.text = std::string();
        count += 1;
        break;
    }
    case LineChange::Kind::opened: {
        std::vector<std::string> opened = take_lines(doc, c.at, c.count);
        const int old_count = count - c.count;
        for (int i = c.at; i <= old_count; ++i) Access::line(doc, i) = std::move(Access::line(doc, i + c.count));
        put_lines(doc, old_count + 1, c.count, std::move(c.texts));
        c.texts = std::move(opened);
        count = old_count;
        break;
    }
    case LineChange::Kind::header:
        std::swap(Access::current_level(level), c.text);
        std::swap(Access::level_line(level), c.at);
        break;
    }
}

void do_again(LineChange& c, MissionDocument& doc, LevelState& level) {
    auto& lines = Access::lines(doc);
    int& count = Access::count(doc);
    switch (c.kind) {
    case LineChange::Kind::replaced:
    case LineChange::Kind::header: take_back(c, doc, level); break; // a swap both ways
    case LineChange::Kind::inserted: {
        std::string pushed_out = std::move(lines[static_cast<size_t>(line_limit)]);
        lines.erase(lines.begin() + line_limit);
        lines.insert(lines.begin() + c.at, std::move(c.text));
        c.text = std::move(pushed_out);
        count += 1;
        break;
    }
    case LineChange::Kind::removed: {
        const int last = count;
        c.text = std::move(Access::line(doc, c.at));
        for (int i = c.at; i < last; ++i) Access::line(doc, i) = std::move(Access::line(doc, i + 1));
        Access::line(doc, last).clear();
        count -= 1;
        break;
    }
    case LineChange::Kind::opened: {
        std::vector<std::string> overwritten = take_lines(doc, count + 1, c.count);
        for (int i = count; i >= c.at; --i) Access::line(doc, i + c.count) = std::move(Access::line(doc, i));
        put_lines(doc, c.at, c.count, std::move(c.texts));
        c.texts = std::move(overwritten);
        count += c.count;
        break;
    }
    }
}

std::size_t text_bytes(const std::string& text) {
    // Short texts live inside the string itself.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

} // namespace

void ChangeRecord::undo(MissionDocument& doc, LevelState& level) {
    for (auto c = changes_.rbegin(); c != changes_.rend(); ++c) take_back(*c, doc, level);
}

void ChangeRecord::redo(MissionDocument& doc, LevelState& level) {
    for (LineChange& c : changes_) do_again(c, doc, level);
}

std::size_t ChangeRecord::memory_bytes() const {
    std::size_t bytes = sizeof(*this) + changes_.capacity() * sizeof(LineChange) +
                        opened_.capacity() * sizeof(opened_[0]);
    for (const LineChange& c : changes_) {
        bytes += text_bytes(c.text) + c.texts.capacity() * sizeof(std::string);
        for (const std::string& t : c.texts) bytes += text_bytes(t);
    }
    return bytes;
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

void ChangeRecord::note_replaced(int at, const std::string& old_text) {
    if (inside_opened(at)) return;
    changes_.push_back({LineChange::Kind::replaced, at, 1, old_text, {}});
}

void ChangeRecord::note_inserted(int at, const std::string& pushed_out) {
    shift_opened(at, 1);
    changes_.push_back({LineChange::Kind::inserted, at, 1, pushed_out, {}});
}

void ChangeRecord::note_removed(int at, const std::string& removed) {
    shift_opened(at, -1);
    changes_.push_back({LineChange::Kind::removed, at, 1, removed, {}});
}

void ChangeRecord::note_opened(int at, int count, std::vector<std::string> overwritten) {
    shift_opened(at, count);
    opened_.emplace_back(at, at + count);
    changes_.push_back({LineChange::Kind::opened, at, count, {}, std::move(overwritten)});
}

void ChangeRecord::note_header(int old_line, const std::string& old_tag) {
    changes_.push_back({LineChange::Kind::header, old_line, 0, old_tag, {}});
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

} // namespace morvex
