/*
 * Shows a range of script lines as rows in a scroll area and turns mouse and key input into a
 * current line, link clicks and edited text. The vertical bar counts lines and the horizontal one
 * pixels; painting and hit testing both work from top_line, row_height and text_left, so they
 * agree on where a character stands. Text and spans are fetched from the source on demand and not
 * kept. Edits are not applied here: the line editor sends its bytes out through lineWritten, and
 * the owner reports the change with set_range and lines_changed.
 */
#include "script_lines_view.h"

#include <algorithm>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QToolTip>

namespace morvex {

namespace {

// A line shows at most this many bytes: a file may hold a line of megabytes,
// and measuring it on every paint would stall the window. The editor still
// gets the whole line.
constexpr int shown_bytes_limit = 4096;
constexpr int text_margin = 6;

// The game's files are Latin-1 text: one byte, one character, so a byte
// offset is a character index. Tabs and other control bytes are drawn as
// spaces to keep the columns.
QString display_text(std::string_view bytes) {
    const auto n = static_cast<qsizetype>(std::min<size_t>(bytes.size(), shown_bytes_limit));
    QString text = QString::fromLatin1(bytes.data(), n);
    for (QChar& c : text)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return text;
}

struct Colours {
    QColor keyword{0, 0, 160};
    QColor number{140, 70, 0};
    QColor reference{0, 102, 170};
    QColor broken{200, 0, 0};
    QColor comment{0, 120, 0};
    QColor comment_back{232, 244, 232};
    QColor current_back{255, 248, 200};
    QColor match_back{255, 200, 80};
    QColor gutter_back{236, 236, 236};
    QColor gutter_text{120, 120, 120};
};
const Colours colours;

QColor colour_of(SpanStyle style) {
    switch (style) {
    case SpanStyle::keyword: return colours.keyword;
    case SpanStyle::number: return colours.number;
    case SpanStyle::reference: return colours.reference;
    case SpanStyle::broken_reference: return colours.broken;
    case SpanStyle::comment: return colours.comment;
    }
    return {};
}

} // namespace

ScriptLinesView::ScriptLinesView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("script_lines"));
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette base = viewport()->palette();
    base.setColor(QPalette::Window, QColor(255, 255, 255));
    viewport()->setPalette(base);
    setFocusPolicy(Qt::StrongFocus);
    // A child of the viewport, so rectangles from row_rect place it without conversion.
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(QStringLiteral("line_editor"));
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);
}

// Keeps a bare pointer: the source has to outlive the view or be replaced first. Range and current
// line stay as they were, so set_range should follow.
void ScriptLinesView::set_source(const ScriptViewSource* source) {
    source_ = source;
    viewport()->update();
}

// A current line outside the new range becomes 0 with no currentLineChanged, so the caller has to
// refresh what depends on it. The scroll value is an offset from first_: with the bar at 5, moving
// first_ from 100 to 110 moves the top line from 105 to 115.
void ScriptLinesView::set_range(int first, int last) {
    close_editor();
    first_ = first;
    last_ = last;
    widest_ = 0;
    if (!shows(current_)) current_ = 0;
    match_.reset();
    update_bars();
    viewport()->update();
}

int ScriptLinesView::row_height() const { return fontMetrics().height() + 2; }

// Sized for the largest number in the range, so the text does not shift while scrolling. A last_
// of 60000 takes five digits, a last_ of 40 still three.
int ScriptLinesView::gutter_width() const {
    const int digits = static_cast<int>(std::to_string(std::max(last_, 1)).size());
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3) + 2 * text_margin;
}

// Falls inside the gutter once scrolled: a gutter of 42 and a bar value of 30 give 42 + 6 - 30 =
// 18.
int ScriptLinesView::text_left() const { return gutter_width() + text_margin - horizontalScrollBar()->value(); }

int ScriptLinesView::top_line() const { return first_ + verticalScrollBar()->value(); }

int ScriptLinesView::rows_in_view() const { return std::max(1, viewport()->height() / row_height()); }

int ScriptLinesView::line_at(int y) const {
    const int line = top_line() + y / row_height();
    return shows(line) ? line : 0;
}

// Empty just for a line outside the range. A line scrolled out of sight still gets a rectangle
// above or below the viewport, and place_editor moves the editor there with it.
QRect ScriptLinesView::row_rect(int line) const {
    if (!shows(line)) return {};
    const int y = (line - top_line()) * row_height();
    return QRect(0, y, viewport()->width(), row_height());
}

// The vertical maximum puts the last line on the bottom row: 100 lines with 30 in view give 0 to
// 70. A shrinking range can pull a bar's value back, which arrives at scrollContentsBy.
void ScriptLinesView::update_bars() {
    const int rows = row_count();
    verticalScrollBar()->setRange(0, std::max(0, rows - rows_in_view()));
    verticalScrollBar()->setPageStep(rows_in_view());
    verticalScrollBar()->setSingleStep(1);
    const int room = viewport()->width() - gutter_width() - text_margin;
    horizontalScrollBar()->setRange(0, std::max(0, widest_ + text_margin - room));
    horizontalScrollBar()->setPageStep(std::max(1, room));
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
}

// A line outside the range means none. currentLineChanged is sent even when the line stays the
// same.
void ScriptLinesView::set_current_line(int line, bool centre) {
    if (!shows(line)) line = 0;
    // Moving off the edited line drops its typed text; Enter is what writes it.
    if (line != current_ && editing()) close_editor();
    current_ = line;
    if (line && centre) {
        const int top = top_line(), rows = rows_in_view();
        if (line < top || line >= top + rows)
            verticalScrollBar()->setValue(line - first_ - rows / 2);
    } else if (line) {
        const int top = top_line(), rows = rows_in_view();
        if (line < top) verticalScrollBar()->setValue(line - first_);
        else if (line >= top + rows) verticalScrollBar()->setValue(line - first_ - rows + 1);
    }
    viewport()->update();
    emit currentLineChanged(current_);
}

// A match outside the range is kept but not painted; ScriptWindow::find_next goes on from it.
void ScriptLinesView::set_match(std::optional<TextMatch> match) {
    match_ = match;
    viewport()->update();
}

void ScriptLinesView::lines_changed() {
    close_editor();
    update_bars();
    viewport()->update();
}

// -- Painting -----------------------------------------------------------------------

void ScriptLinesView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int height = row_height();
    // QRect's bottom is its last pixel row, so a partly covered row counts: with rows 20 high,
    // pixels 45 to 99 repaint rows 2 to 4.
    const int first_row = area.top() / height;
    const int last_row = area.bottom() / height;
    painter.fillRect(QRect(0, area.top(), gutter_width(), area.height()), colours.gutter_back);
    const int widest_before = widest_;
    for (int row = first_row; row <= last_row; ++row) {
        const int line = top_line() + row;
        if (!shows(line)) break;
        paint_row(painter, line, row * height, area);
    }
    // The view learns how wide its lines are as it paints them.
    if (widest_ != widest_before) update_bars();
}

// Paints in layers: current-line colour, comment background, match, then text. The match has to
// cover the comment colour and still leave the letters on top.
void ScriptLinesView::paint_row(QPainter& painter, int line, int y, const QRect& area) {
    const int height = row_height();
    const QFontMetrics metrics = fontMetrics();
    const int gutter = gutter_width();
    const QRect text_area(gutter, y, viewport()->width() - gutter, height);
    if (line == current_) painter.fillRect(text_area, colours.current_back);
    painter.setPen(colours.gutter_text);
    painter.drawText(QRect(0, y, gutter - text_margin, height), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(line));
    if (!source_) return;

    const std::string_view bytes = source_->text(line);
    const QString text = display_text(bytes);
    const std::vector<StyledSpan> spans = source_->spans(line);
    const int left = text_left();
    const int baseline = y + 1 + metrics.ascent();
    // Measures the real prefix, so any font works, and clamps columns past the shown bytes.
    // link_rect has to measure the same way, or clicks miss the drawn links.
    const auto x_at = [&](int column) {
        return left + metrics.horizontalAdvance(text.left(std::clamp(column, 0, int(text.size()))));
    };
    // The clip keeps scrolled text out of the gutter. It has to be undone after the row, because
    // the same painter draws the next row's gutter number.
    painter.save();
    painter.setClipRect(text_area.intersected(area));
    for (const StyledSpan& span : spans)
        if (span.style == SpanStyle::comment && span.begin < text.size())
            painter.fillRect(QRect(QPoint(x_at(span.begin), y), QPoint(x_at(span.end) - 1, y + height - 1)),
                             colours.comment_back);
    // Both corners belong to the QRect, hence the - 1. A match past the shown bytes gets a width
    // of 0, and nothing is filled.
    if (match_ && match_->at.line == line)
        painter.fillRect(QRect(QPoint(x_at(match_->at.column), y),
                               QPoint(x_at(match_->at.column + match_->length) - 1, y + height - 1)),
                         colours.match_back);
    // Marks how far the line is drawn, so the gaps between spans come out plain. In a 12-byte line
    // with one span 3..6, the pieces are 0..3, 3..6 and 6..12.
    int at = 0;
    const auto draw = [&](int begin, int end, const QColor& colour, bool underline, bool wavy) {
        begin = std::clamp(begin, 0, int(text.size()));
        end = std::clamp(end, begin, int(text.size()));
        if (begin == end) return;
        const int x = x_at(begin);
        const QString piece = text.mid(begin, end - begin);
        painter.setPen(colour);
        painter.drawText(x, baseline, piece);
        const int width = metrics.horizontalAdvance(piece);
        if (underline) painter.drawLine(x, baseline + 2, x + width, baseline + 2);
        if (wavy)
            for (int wx = x; wx < x + width; wx += 4) {
                painter.drawLine(wx, baseline + 3, wx + 2, baseline + 1);
                painter.drawLine(wx + 2, baseline + 1, wx + 4, baseline + 3);
            }
    };
    const QColor plain = palette().color(QPalette::Text);
    for (const StyledSpan& span : spans) {
        draw(at, span.begin, plain, false, false);
        draw(span.begin, span.end, colour_of(span.style), span.style == SpanStyle::reference,
             span.style == SpanStyle::broken_reference);
        at = std::max(at, span.end);
    }
    draw(at, int(text.size()), plain, false, false);
    painter.restore();
    widest_ = std::max(widest_, metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth());
}

QRect ScriptLinesView::link_rect(int line, int link) const {
    const QRect row = row_rect(line);
    // A negative link must be refused: spans that are no links carry -1, and the first of them
    // would match.
    if (row.isEmpty() || !source_ || link < 0) return {};
    for (const StyledSpan& span : source_->spans(line)) {
        if (span.link != link) continue;
        const QString text = display_text(source_->text(line));
        const QFontMetrics metrics = fontMetrics();
        const int x0 = text_left() + metrics.horizontalAdvance(text.left(span.begin));
        const int x1 = text_left() + metrics.horizontalAdvance(text.left(span.end));
        return QRect(x0, row.top(), std::max(1, x1 - x0), row.height());
    }
    return {};
}

ScriptLinesView::Hit ScriptLinesView::hit_at(QPoint point) const {
    Hit hit;
    hit.line = line_at(point.y());
    if (!hit.line || !source_ || point.x() < gutter_width()) return hit;
    for (const StyledSpan& span : source_->spans(hit.line))
        if (span.link >= 0 && link_rect(hit.line, span.link).contains(point)) {
            hit.link = span.link;
            break;
        }
    return hit;
}

// -- Input ----------------------------------------------------------------------------

void ScriptLinesView::keyPressEvent(QKeyEvent* event) {
    const int rows = rows_in_view();
    // With no current line the keys start from the top visible line, and Down selects that line
    // itself instead of the one after it.
    int to = current_ ? current_ : top_line();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (event->key()) {
    case Qt::Key_Up: to -= 1; break;
    case Qt::Key_Down: to += current_ ? 1 : 0; break;
    case Qt::Key_PageUp: to -= rows; break;
    case Qt::Key_PageDown: to += rows; break;
    case Qt::Key_Home:
        if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::keyPressEvent(event);
        to = first_;
        break;
    case Qt::Key_End:
        if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::keyPressEvent(event);
        to = last_;
        break;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter is left alone because the script window uses it to insert a line.
        if (!plain) return QAbstractScrollArea::keyPressEvent(event);
        open_editor();
        return;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    // std::clamp needs its lower bound no greater than its upper, which an empty range breaks.
    if (row_count() == 0) return;
    set_current_line(std::clamp(to, first_, last_), false);
}

void ScriptLinesView::mousePressEvent(QMouseEvent* event) {
    pressed_ = {};
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const Hit hit = hit_at(event->position().toPoint());
    // A press on a link changes nothing yet: it is followed on release, and only over the same
    // link, so dragging off cancels it.
    pressed_ = hit;
    if (hit.line && hit.link < 0) set_current_line(hit.line, false);
}

void ScriptLinesView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const Hit hit = hit_at(event->position().toPoint());
    const Hit pressed = pressed_;
    pressed_ = {};
    if (pressed.link >= 0 && hit.line == pressed.line && hit.link == pressed.link) {
        // The link's line becomes current first, so the window can record it as the place Back
        // returns to.
        set_current_line(hit.line, false);
        emit linkActivated(hit.line, hit.link);
    }
}

void ScriptLinesView::mouseMoveEvent(QMouseEvent* event) {
    const Hit hit = hit_at(event->position().toPoint());
    viewport()->setCursor(hit.link >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ScriptLinesView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Hit hit = hit_at(event->position().toPoint());
    // Qt sends the second press of a double-click here and not to mousePressEvent, so pressed_
    // stays empty and the second release does not follow a link again.
    if (!hit.line || hit.link >= 0) return;
    set_current_line(hit.line, false);
    open_editor();
}

void ScriptLinesView::contextMenuEvent(QContextMenuEvent* event) {
    const Hit hit = hit_at(event->pos());
    // The menu's commands work on the current line, so the clicked line has to be current before
    // the signal goes out.
    if (hit.line) set_current_line(hit.line, false);
    emit contextMenuWanted(current_, hit.link, event->globalPos());
}

bool ScriptLinesView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hit_at(help->pos());
        if (hit.link < 0 || !source_) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const LinkTip tip = source_->link_tip(hit.line, hit.link);
        const QString colour = tip.error ? QStringLiteral("#c80000") : palette().color(QPalette::ToolTipText).name();
        // The tip is shown as rich text, so its text is escaped. Both values go into one arg call,
        // which leaves a %1 inside the text as it is.
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("<p style=\"color:%1; white-space:pre\">%2</p>")
                               .arg(colour, tip.text.toHtmlEscaped()),
                           viewport(), link_rect(hit.line, hit.link));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ScriptLinesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_bars();
    place_editor();
}

// The distances are ignored: the gutter must stay put when the text moves sideways, so the
// viewport is painted again instead of shifted.
void ScriptLinesView::scrollContentsBy(int, int) {
    place_editor();
    viewport()->update();
}

// -- The line editor ------------------------------------------------------------------

bool ScriptLinesView::editing() const { return editor_->isVisible(); }

void ScriptLinesView::open_editor() {
    if (!current_ || !source_) return;
    editor_line_ = current_;
    const std::string_view bytes = source_->text(current_);
    // The raw bytes, not display_text: its cut and its blanked bytes would go back into the line
    // on Enter.
    editor_->setText(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    editor_->setCursorPosition(0);
    place_editor();
    editor_->show();
    editor_->setFocus();
}

void ScriptLinesView::close_editor() {
    if (!editor_->isVisible()) return;
    // Asked before hiding, since a hidden widget loses the focus. Returning it to the view keeps
    // the arrow keys working.
    const bool had_focus = editor_->hasFocus();
    editor_->hide();
    editor_line_ = 0;
    if (had_focus) setFocus();
}

void ScriptLinesView::place_editor() {
    if (!editor_line_) return;
    const QRect row = row_rect(editor_line_);
    // The editor's text stands where the line's text stood.
    const int left = gutter_width() + text_margin - editor_->textMargins().left() - 2;
    if (row.isEmpty()) {
        editor_->move(left, -row_height() * 2);
        return;
    }
    editor_->setGeometry(left, row.top(), viewport()->width() - left, row.height());
}

void ScriptLinesView::write_editor() {
    // Read before close_editor, which sets it to 0. The signal comes last, so a receiver that
    // changes the lines finds the editor already closed.
    const int line = editor_line_;
    // Lines are Latin-1 bytes; a character outside Latin-1 cannot be written
    // into the game's file and becomes "?".
    const QByteArray bytes = editor_->text().toLatin1();
    close_editor();
    emit lineWritten(line, bytes.toStdString());
}

bool ScriptLinesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close_editor();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            write_editor();
            return true;
        }
    }
    if (watched == editor_ && event->type() == QEvent::ShortcutOverride) {
        // Escape and Enter belong to the editor while it is open, not to the
        // window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers are not tested, so Ctrl+Enter also stays away from the window's Insert Line
        // Below while editing.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace morvex
