/*
 * Answers the script window's questions about one level from a ScriptModel: what to style in a
 * line, where a link leads, what uses a line and which numbers are taken. Queries go through
 * model_, which points either at the model held here or at one its owner keeps up to date. Line
 * text comes from the document while spans come from the model, so the model must take in an edit
 * before the next query.
 */
#include "script_level_model.h"

#include <algorithm>
#include <cmath>

#include "script_format.h"

namespace morvex {

namespace {

// Latin-1 turns each byte into one character, so the byte offsets of a span are also positions in
// the string shown.
QString shown(std::string_view bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

QString number_text(double number) { return QString::fromStdString(format_number(number)); }

// "statement 30", "object 12"
QString line_name(const ScriptLine& line) {
    return QStringLiteral("%1 %2").arg(line.is_object() ? QStringLiteral("object") : QStringLiteral("statement"),
                                       number_text(line.number));
}

QString field_name(const ScriptLine& line, std::string_view text, const Reference& ref) {
    return QStringLiteral("%1 field %2").arg(shown(line.keyword_span.of(text))).arg(ref.field);
}

} // namespace

// One span per comment, braces included. With a comment open at the start, "x} y {z" gives [0, 2)
// and [5, 7): the first round skips the search for "{", and the last comment runs to the line's
// end. A "{" inside a comment is passed over, as only "}" is looked for there.
std::vector<ByteSpan> comment_spans(std::string_view text, bool open_before) {
    std::vector<ByteSpan> spans;
    size_t at = 0;
    bool open = open_before;
    while (at < text.size()) {
        if (!open) {
            const size_t brace = text.find('{', at);
            if (brace == std::string_view::npos) break;
            at = brace;
            open = true;
        }
        const size_t close = text.find('}', at);
        const size_t end = close == std::string_view::npos ? text.size() : close + 1;
        spans.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end)});
        at = end;
        open = false;
    }
    return spans;
}

// tag_ is declared before own_ and so is set first; the build has to read tag_, as the parameter
// has been moved from.
ScriptLevelModel::ScriptLevelModel(const MissionDocument& doc, std::string tag)
    : doc_(doc), tag_(std::move(tag)), own_(ScriptModel::build(doc, tag_)) {}

// own_ stays empty here. Both the document and the shared model are held by reference or pointer
// and must outlive this object.
ScriptLevelModel::ScriptLevelModel(const MissionDocument& doc, const ScriptModel& shared)
    : doc_(doc), tag_(shared.tag()), model_(&shared) {}

void ScriptLevelModel::update(int first, int removed, int added) {
    if (model_ == &own_) own_.update(doc_, first, removed, added);
}

void ScriptLevelModel::follow(const ChangedLines& changed, const std::string& tag) {
    // A moved header or another tag changes which lines make up the level, and no stretch of lines
    // describes that, so the model is built anew.
    if (changed.header || tag != tag_) {
        tag_ = tag;
        rebuild();
    } else if (changed.any) {
        update(changed.first, changed.removed, changed.added);
    }
}

void ScriptLevelModel::rebuild() {
    if (model_ == &own_) own_ = ScriptModel::build(doc_, tag_);
}

std::string_view ScriptLevelModel::text(int line) const {
    if (line < 1 || line > doc_.line_count) return {};
    return doc_.line(line);
}

QString ScriptLevelModel::tag() const { return shown(model_->tag()); }
// With no level found the range is 1 to 0, so a loop from first_line() to last_line() runs no
// times.
int ScriptLevelModel::first_line() const { return model_->found() ? model_->header_line() : 1; }
int ScriptLevelModel::last_line() const { return model_->found() ? model_->last_line() : 0; }

// `link` counts from 0 while Reference::field counts from 1. The pointer leads into the model's
// own array and is good only until the model changes.
const Reference* ScriptLevelModel::reference(int line, int link) const {
    const auto refs = model_->references(line);
    if (link < 0 || static_cast<size_t>(link) >= refs.size()) return nullptr;
    return &refs[static_cast<size_t>(link)];
}

std::vector<StyledSpan> ScriptLevelModel::spans(int line) const {
    std::vector<StyledSpan> spans;
    const ScriptLine& facts = model_->line(line);
    const auto add = [&spans](ByteSpan span, SpanStyle style, int link = -1) {
        if (!span.empty()) spans.push_back({int(span.begin), int(span.end), style, link});
    };
    if (facts.has_comment)
        for (const ByteSpan& span : comment_spans(text(line), facts.comment_open_before)) add(span, SpanStyle::comment);
    if (facts.has_number) add(facts.number_span, SpanStyle::number);
    add(facts.keyword_span, SpanStyle::keyword);
    const auto refs = model_->references(facts);
    for (size_t i = 0; i < refs.size(); ++i) {
        // Values that name no line, jumps of 0 and -1 among them, get no span but still count in
        // i: if only the third value names a line, its link is 2.
        if (!refs[i].names_line()) continue;
        const bool broken = model_->targets(refs[i]).empty();
        add(refs[i].span, broken ? SpanStyle::broken_reference : SpanStyle::reference, static_cast<int>(i));
    }
    // Spans were added by kind, comments first, so they are put in the order they stand in the
    // line.
    std::sort(spans.begin(), spans.end(), [](const StyledSpan& a, const StyledSpan& b) { return a.begin < b.begin; });
    return spans;
}

LinkTip ScriptLevelModel::link_tip(int line, int link) const {
    const Reference* ref = reference(line, link);
    if (!ref) return {};
    const auto targets = model_->targets(*ref);
    // The flag in the result is true when the number leads to no line or to several, and false for
    // exactly one.
    if (targets.empty()) return {QStringLiteral("no line holds %1").arg(number_text(ref->number)), true};
    QStringList rows;
    if (targets.size() > 1)
        rows << QStringLiteral("%1 lines hold %2; the game takes the first:").arg(targets.size()).arg(number_text(ref->number));
    for (const int target : targets) rows << QStringLiteral("%1: %2").arg(target).arg(shown(text(target)));
    return {rows.join(QLatin1Char('\n')), targets.size() > 1};
}

std::optional<int> ScriptLevelModel::link_target(int line, int link) const {
    const Reference* ref = reference(line, link);
    if (!ref) return std::nullopt;
    const auto targets = model_->targets(*ref);
    if (targets.empty()) return std::nullopt;
    // Targets come in file order, so this is the line the tip says the game takes.
    return targets.front();
}

std::vector<LineListRow> ScriptLevelModel::uses_of(int line, QString& title) const {
    std::vector<LineListRow> rows;
    const ScriptLine& target = model_->line(line);
    // Past this check the line is an object or a statement with a number, which line_name relies
    // on: it calls whatever is not an object a statement.
    if (!target.has_number || !(target.is_object() || target.is_statement())) {
        title = QStringLiteral("Line %1 carries no object or statement number: nothing can name it").arg(line);
        return rows;
    }
    for (const Use& use : model_->uses_of(line)) {
        const ScriptLine& user = model_->line(use.line);
        // Fields count from 1, so field 3 is the reference at index 2.
        const Reference& ref = model_->references(user)[use.field - 1u];
        rows.push_back({use.line, field_name(user, text(use.line), ref)});
    }
    if (rows.empty())
        title = QStringLiteral("Nothing names %1 (line %2)").arg(line_name(target)).arg(line);
    else
        title = QStringLiteral("Uses of %1 (line %2): %3").arg(line_name(target)).arg(line).arg(rows.size());
    return rows;
}

std::vector<LineListRow> ScriptLevelModel::numbered(long long number) const {
    std::vector<LineListRow> rows;
    const auto n = static_cast<double>(number);
    for (const int line : model_->lines_holding(ScriptPart::objects, n)) rows.push_back({line, QStringLiteral("object")});
    for (const int line : model_->lines_holding(ScriptPart::program, n))
        rows.push_back({line, QStringLiteral("statement")});
    return rows;
}

bool ScriptLevelModel::in_program(int line) const {
    const auto objects_end = model_->objects_end();
    if (!objects_end || line < *objects_end || !model_->in_level(line)) return false;
    const auto program_end = model_->program_end();
    return !program_end || line < *program_end;
}

std::vector<long long> ScriptLevelModel::numbers_used() const {
    std::vector<long long> used;
    for (int i = first_line(); i <= last_line(); ++i) {
        const ScriptLine& facts = model_->line(i);
        // Casting a NaN, an infinity or a value too big for long long is undefined, so those are
        // left out first. Fractions round down, 12.5 counting as 12; duplicates stay in the list.
        if (facts.has_number && std::isfinite(facts.number) && std::abs(facts.number) < 1e15)
            used.push_back(static_cast<long long>(std::floor(facts.number)));
    }
    return used;
}

long long ScriptLevelModel::number_above(int line) const {
    for (int i = line; i >= first_line(); --i) {
        const ScriptLine& facts = model_->line(i);
        // End markers are stepped over whatever part they are in, so a walk from the second marker
        // still reaches the last statement. Going up past the first marker, it stops at the object
        // part.
        if (facts.part != ScriptPart::program && facts.form != LineForm::end_marker) break;
        if (facts.is_statement() && facts.has_number && std::isfinite(facts.number) && std::abs(facts.number) < 1e15)
            return static_cast<long long>(std::floor(facts.number));
    }
    // Given to free_line_number as `after`, -1 makes the search start at 1.
    return -1;
}

} // namespace morvex
