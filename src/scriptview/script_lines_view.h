#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractScrollArea>
#include <QString>

#include "script_search.h"

class QLineEdit;

namespace morvex {

// How a stretch of a line is drawn.
enum class SpanStyle : std::uint8_t {
    keyword,
    number,           // the line's own number
    reference,        // a value that names another line: a link
    broken_reference, // a value that should name a line and names none
    comment,
};

// Bytes begin..end-1 of a line. `link` numbers the line's references (0, 1, ...)
// for reference spans; -1 otherwise.
struct StyledSpan {
    int begin = 0;
    int end = 0;
    SpanStyle style = SpanStyle::keyword;
    int link = -1;
};

// What a link's tooltip says, and whether it says it as an error.
struct LinkTip {
    QString text;
    bool error = false;
};

// Where the view gets its lines and their colours. Lines are file lines
// (1-based indices of mission_lines); the view asks only for those it paints,
// so a level of 60000 lines costs no more to show than one of 60.
class ScriptViewSource {
public:
    virtual ~ScriptViewSource() = default;
    // Good until the document next changes.
    virtual std::string_view text(int line) const = 0;
    // In order of `begin`, not overlapping.
    virtual std::vector<StyledSpan> spans(int line) const = 0;
    virtual LinkTip link_tip(int line, int link) const = 0;
};

// The script window's list of lines: a gutter with each line's number in the
// file, the text coloured by its spans, one current line, and a line editor
// that F2, Enter or a double-click opens over the current line. Painted by
// the widget itself: nothing is made per line beyond the rows on screen.
class ScriptLinesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ScriptLinesView(QWidget* parent = nullptr);

    // The view shows lines first..last (none when last < first). The source
    // stays the caller's.
    void set_source(const ScriptViewSource* source);
    const ScriptViewSource* source() const { return source_; }
    void set_range(int first, int last);
    int first_line() const { return first_; }
    int last_line() const { return last_; }
    bool shows(int line) const { return line >= first_ && line <= last_; }

    // The current line (0 for none); `centre` scrolls it to the middle of the
    // view when it lies outside it.
    int current_line() const { return current_; }
    void set_current_line(int line, bool centre = true);
    // A found text, drawn over its line's colours.
    void set_match(std::optional<TextMatch> match);
    const std::optional<TextMatch>& match() const { return match_; }

    // The lines changed (an edit, Undo, Redo): paint again, and close an open editor.
    void lines_changed();

    // The line editor over the current line.
    void open_editor();
    void close_editor();
    bool editing() const;
    QLineEdit* editor() const { return editor_; }

    // The first visible line and how many fit; for tests and for keeping the
    // view where it was.
    int top_line() const;
    int rows_in_view() const;
    // The widget rectangle of link `link` of `line` in viewport co-ordinates
    // (empty when not on screen).
    QRect link_rect(int line, int link) const;
    QRect row_rect(int line) const;
    int gutter_width() const;

signals:
    void currentLineChanged(int line);
    void linkActivated(int line, int link);
    // Enter in the editor: the line's new bytes.
    void lineWritten(int line, const std::string& bytes);
    void contextMenuWanted(int line, int link, QPoint global_pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hit {
        int line = 0;
        int link = -1;
    };
    int row_count() const { return last_ >= first_ ? last_ - first_ + 1 : 0; }
    int row_height() const;
    int text_left() const;
    int line_at(int y) const;
    Hit hit_at(QPoint viewport_point) const;
    void update_bars();
    void place_editor();
    void paint_row(class QPainter& painter, int line, int y, const QRect& area);
    void write_editor();

    const ScriptViewSource* source_ = nullptr;
    int first_ = 1;
    int last_ = 0;
    int current_ = 0;
    std::optional<TextMatch> match_;
    int widest_ = 0; // the widest line painted so far, in pixels
    QLineEdit* editor_ = nullptr;
    int editor_line_ = 0;
    Hit pressed_;
};

} // namespace morvex
