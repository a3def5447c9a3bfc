#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "script_lines_view.h"
#include "script_search.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTreeWidget;

namespace morvex {

// One row of a list of lines (Find Uses, the lines carrying a number).
struct LineListRow {
    int line = 0;
    QString what;  // "TRIGGER field 1", "object", ...
};

// What the window knows about the level it shows: its lines, their colours
// and links, and who names whom. Built over the reference model.
class ScriptLevel : public ScriptViewSource {
public:
    // The level's tag ("[1]") and its lines, header to the program's end
    // marker; first > last when no level is loaded.
    virtual QString tag() const = 0;
    virtual int first_line() const = 0;
    virtual int last_line() const = 0;
    // The line a link leads to: the first of the lines that hold its number;
    // nothing when none does.
    virtual std::optional<int> link_target(int line, int link) const = 0;
    // Every reference elsewhere that names `line`; `title` says what was
    // looked for ("Uses of statement 30 (line 57)").
    virtual std::vector<LineListRow> uses_of(int line, QString& title) const = 0;
    // The lines of the level that carry `number`: objects first, then statements.
    virtual std::vector<LineListRow> numbered(long long number) const = 0;
    // Whether `line` lies in the level's program part, where a new statement may go.
    virtual bool in_program(int line) const = 0;
};

// View > Script: the level's lines beside the map. Links go to the lines they
// name (Back and Forward retrace the jumps), Find Uses lists the lines that
// name the current one, Find and Go to Line search the lines, and a line can
// be edited in place. The window changes nothing itself: it asks for each
// edit with a signal, and the owner makes it through the document's history
// and calls lines_changed.
class ScriptWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScriptWindow(QWidget* parent);
    ~ScriptWindow() override;

    // The level shown (nullptr: none). The window keeps the current line
    // when it is still in the level.
    void set_level(const ScriptLevel* level, const MissionDocument* doc);
    // The lines changed: paint again. `first`..: lines from `first` on moved
    // by `delta` (0 for a change in place), so the current line and the
    // jumps follow.
    void lines_changed(int first = 0, int delta = 0);

    // Shows and highlights `line` (an object chosen on the map); no jump is recorded.
    void show_line(int line);
    // A jump: recorded for Back, and an object line is chosen on the map too.
    void go_to(int line);
    void back();
    void forward();
    void follow_link(int line, int link);
    void find_uses();
    void show_find();
    void find_next(bool backwards = false);
    void show_go_to();
    // What the Go to Line box does with `entry`; the text for the user when
    // it cannot go there, empty when it went.
    QString go_to_entry(const QString& entry);
    void edit_line();
    void insert_line_below();
    void delete_line();

    ScriptLinesView* lines() const { return view_; }
    QTreeWidget* list() const { return list_; }
    QLabel* list_title() const { return list_title_; }
    QLabel* status() const { return status_; }
    QLineEdit* find_box() const { return find_box_; }
    QLineEdit* go_to_box() const { return go_to_box_; }
    QCheckBox* match_case_box() const { return match_case_; }
    QCheckBox* whole_file_box() const { return whole_file_; }
    QAction* action(const QString& name) const;
    const JumpHistory& jumps() const { return jumps_; }

signals:
    // The user went to an object line: the map selects it and scrolls it into view.
    void objectLineChosen(int line);
    void lineEditWanted(int line, const std::string& bytes);
    void insertLineWanted(int after);
    void deleteLineWanted(int line);
    void undoWanted();
    void redoWanted();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_actions();
    void build_bars();
    void show_list(const QString& title, const QString& what, const std::vector<LineListRow>& rows);
    void open_row(int row);
    void context_menu(int line, int link, QPoint global_pos);
    void jump(int line);
    void update_title();
    void update_actions();

    const ScriptLevel* level_ = nullptr;
    const MissionDocument* doc_ = nullptr;
    ScriptLinesView* view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* list_title_ = nullptr;
    QWidget* list_panel_ = nullptr;
    QWidget* find_bar_ = nullptr;
    QLineEdit* find_box_ = nullptr;
    QCheckBox* match_case_ = nullptr;
    QCheckBox* whole_file_ = nullptr;
    QWidget* go_to_bar_ = nullptr;
    QLineEdit* go_to_box_ = nullptr;
    QLabel* status_ = nullptr;
    QMenu* context_ = nullptr;
    std::vector<LineListRow> rows_;
    JumpHistory jumps_;
};

} // namespace morvex
