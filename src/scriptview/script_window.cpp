/*
 * Puts the line view, a result list, the Find and Go to bars and a menu into one window over a
 * level and its document, both borrowed and read but not changed here. Edits go out as signals,
 * and the owner reports back through lines_changed, which moves the current line and the history
 * along with the text. Links, list rows, Find and Go to Line all move through go_to, which records
 * where the user was; Back and Forward call jump directly, as the history has already done its own
 * recording.
 */
#include "script_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace morvex {

namespace {

// Column numbers of the list; the order has to match the header labels set in the constructor.
enum Column { line_column, what_column, text_column };

QString shown(std::string_view bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// The name is the key by which action() finds the item later, so it has to be unique in the
// window. Adding the item to the owner as well gives it a working shortcut even without a menu.
QAction* add_item(QWidget* owner, QMenu* menu, const char* name, const QString& caption,
                  const QList<QKeySequence>& keys = {}) {
    auto* item = new QAction(caption, owner);
    item->setObjectName(QLatin1String(name));
    item->setShortcuts(keys);
    item->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(item);
    if (menu) menu->addAction(item);
    return item;
}

} // namespace

// The order of the steps counts: build_actions makes the menu bar that the layout looks up by
// name, and update_actions needs the actions to exist.
ScriptWindow::ScriptWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("script_window"));
    view_ = new ScriptLinesView(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("script_list"));
    list_->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Named by"), QStringLiteral("Text")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { open_row(list_->indexOfTopLevelItem(item)); });
    // Where a double-click also activates a row, open_row runs twice. The second run finds the
    // line current already and adds nothing to the history.
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { open_row(list_->indexOfTopLevelItem(item)); });
    list_title_ = new QLabel(this);
    list_title_->setObjectName(QStringLiteral("script_list_title"));
    auto* close_list = new QToolButton(this);
    close_list->setObjectName(QStringLiteral("close_list_button"));
    close_list->setText(QStringLiteral("Close"));
    close_list->setAutoRaise(true);

    list_panel_ = new QWidget(this);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(list_title_, 1);
    title_row->addWidget(close_list);
    auto* panel_layout = new QVBoxLayout(list_panel_);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->addLayout(title_row);
    panel_layout->addWidget(list_, 1);
    connect(close_list, &QToolButton::clicked, list_panel_, &QWidget::hide);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(view_);
    splitter_->addWidget(list_panel_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    list_panel_->hide();

    build_bars();
    build_actions();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("script_status"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(3);
    layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("script_menu_bar")));
    layout->addWidget(splitter_, 1);
    layout->addWidget(find_bar_);
    layout->addWidget(go_to_bar_);
    layout->addWidget(status_);

    connect(view_, &ScriptLinesView::linkActivated, this, &ScriptWindow::follow_link);
    connect(view_, &ScriptLinesView::lineWritten, this, &ScriptWindow::lineEditWanted);
    connect(view_, &ScriptLinesView::contextMenuWanted, this, &ScriptWindow::context_menu);
    connect(view_, &ScriptLinesView::currentLineChanged, this, [this] { update_actions(); });
    resize(620, 520);
    update_title();
    update_actions();
}

ScriptWindow::~ScriptWindow() = default;

// Gives null for an unknown name, and the callers here use the result directly, so a name changed
// in build_actions has to change in update_actions and in the context menu's list too.
QAction* ScriptWindow::action(const QString& name) const { return findChild<QAction*>(name); }

void ScriptWindow::build_actions() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("script_menu_bar"));
    // On macOS this keeps the menu inside the window instead of at the top of the screen.
    bar->setNativeMenuBar(false);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    connect(add_item(this, edit, "undo_script_menu", QStringLiteral("&Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}),
            &QAction::triggered, this, &ScriptWindow::undoWanted);
    connect(add_item(this, edit, "redo_script_menu", QStringLiteral("R&edo"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}),
            &QAction::triggered, this, &ScriptWindow::redoWanted);
    edit->addSeparator();
    connect(add_item(this, edit, "edit_line_script_menu", QStringLiteral("Edit &Line"), {QKeySequence(Qt::Key_F2)}),
            &QAction::triggered, this, &ScriptWindow::edit_line);
    // Return and Enter are separate keys in Qt, the second on the number pad, so both are listed.
    connect(add_item(this, edit, "insert_line_script_menu", QStringLiteral("&Insert Line Below"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}),
            &QAction::triggered, this, &ScriptWindow::insert_line_below);
    connect(add_item(this, edit, "delete_line_script_menu", QStringLiteral("&Delete Line"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Delete)}),
            &QAction::triggered, this, &ScriptWindow::delete_line);

    QMenu* search = bar->addMenu(QStringLiteral("&Search"));
    connect(add_item(this, search, "find_script_menu", QStringLiteral("&Find..."), {QKeySequence(Qt::CTRL | Qt::Key_F)}),
            &QAction::triggered, this, &ScriptWindow::show_find);
    connect(add_item(this, search, "find_next_script_menu", QStringLiteral("Find &Next"), {QKeySequence(Qt::Key_F3)}),
            &QAction::triggered, this, [this] { find_next(false); });
    connect(add_item(this, search, "find_previous_script_menu", QStringLiteral("Find &Previous"),
                     {QKeySequence(Qt::SHIFT | Qt::Key_F3)}),
            &QAction::triggered, this, [this] { find_next(true); });
    search->addSeparator();
    connect(add_item(this, search, "go_to_line_script_menu", QStringLiteral("&Go to Line..."),
                     {QKeySequence(Qt::CTRL | Qt::Key_G)}),
            &QAction::triggered, this, &ScriptWindow::show_go_to);
    connect(add_item(this, search, "find_uses_script_menu", QStringLiteral("Find &Uses"),
                     {QKeySequence(Qt::SHIFT | Qt::Key_F12)}),
            &QAction::triggered, this, &ScriptWindow::find_uses);
    search->addSeparator();
    connect(add_item(this, search, "back_script_menu", QStringLiteral("&Back"), {QKeySequence(Qt::ALT | Qt::Key_Left)}),
            &QAction::triggered, this, &ScriptWindow::back);
    connect(add_item(this, search, "forward_script_menu", QStringLiteral("F&orward"),
                     {QKeySequence(Qt::ALT | Qt::Key_Right)}),
            &QAction::triggered, this, &ScriptWindow::forward);

    // The popup shares the menu bar's actions, so update_actions greys out both at once. They have
    // to exist before this loop.
    context_ = new QMenu(this);
    context_->setObjectName(QStringLiteral("script_popup"));
    for (const char* name : {"find_uses_script_menu", "edit_line_script_menu", "insert_line_script_menu",
                             "delete_line_script_menu"})
        context_->addAction(action(QLatin1String(name)));
}

void ScriptWindow::build_bars() {
    find_bar_ = new QWidget(this);
    find_bar_->setObjectName(QStringLiteral("find_bar"));
    find_box_ = new QLineEdit(find_bar_);
    find_box_->setObjectName(QStringLiteral("find_box"));
    find_box_->setPlaceholderText(QStringLiteral("Find"));
    match_case_ = new QCheckBox(QStringLiteral("Match &case"), find_bar_);
    match_case_->setObjectName(QStringLiteral("match_case_box"));
    whole_file_ = new QCheckBox(QStringLiteral("&Whole file"), find_bar_);
    whole_file_->setObjectName(QStringLiteral("whole_file_box"));
    auto* next = new QPushButton(QStringLiteral("&Next"), find_bar_);
    next->setObjectName(QStringLiteral("find_next_button"));
    auto* previous = new QPushButton(QStringLiteral("&Previous"), find_bar_);
    previous->setObjectName(QStringLiteral("find_previous_button"));
    auto* find_layout = new QHBoxLayout(find_bar_);
    find_layout->setContentsMargins(0, 0, 0, 0);
    find_layout->addWidget(find_box_, 1);
    find_layout->addWidget(match_case_);
    find_layout->addWidget(whole_file_);
    find_layout->addWidget(previous);
    find_layout->addWidget(next);
    connect(find_box_, &QLineEdit::returnPressed, this, [this] { find_next(false); });
    connect(next, &QPushButton::clicked, this, [this] { find_next(false); });
    connect(previous, &QPushButton::clicked, this, [this] { find_next(true); });
    // Dropping the old match makes the next search start from the current line. textEdited comes
    // from the user's editing, not from setText.
    connect(find_box_, &QLineEdit::textEdited, this, [this] { view_->set_match(std::nullopt); });
    find_bar_->hide();

    go_to_bar_ = new QWidget(this);
    go_to_bar_->setObjectName(QStringLiteral("go_to_bar"));
    auto* label = new QLabel(QStringLiteral("Go to line (or #number):"), go_to_bar_);
    go_to_box_ = new QLineEdit(go_to_bar_);
    go_to_box_->setObjectName(QStringLiteral("go_to_box"));
    auto* go_layout = new QHBoxLayout(go_to_bar_);
    go_layout->setContentsMargins(0, 0, 0, 0);
    go_layout->addWidget(label);
    go_layout->addWidget(go_to_box_, 1);
    // go_to_entry returns the problem as text, or an empty string on success. On a problem the bar
    // stays open, so the entry can be corrected.
    connect(go_to_box_, &QLineEdit::returnPressed, this, [this] {
        const QString problem = go_to_entry(go_to_box_->text());
        status_->setText(problem);
        if (problem.isEmpty()) {
            go_to_bar_->hide();
            view_->setFocus();
        }
    });
    go_to_bar_->hide();
    for (QLineEdit* box : {find_box_, go_to_box_}) box->installEventFilter(this);
}

// -- The level ----------------------------------------------------------------------

void ScriptWindow::set_level(const ScriptLevel* level, const MissionDocument* doc) {
    // Read before set_range, which clears the current line when the new range does not hold it.
    const int keep = view_->current_line();
    level_ = level;
    doc_ = doc;
    view_->set_source(level);
    if (level) view_->set_range(level->first_line(), level->last_line());
    else view_->set_range(1, 0);
    // Back and Forward jump without testing the range, so places from another level must not
    // survive here.
    jumps_.clear();
    list_panel_->hide();
    rows_.clear();
    // The old line stays current if the new level has it too; otherwise the level's first line
    // takes over. With no level the range is empty and no line is current.
    if (view_->shows(keep)) view_->set_current_line(keep);
    else if (level && view_->shows(level->first_line())) view_->set_current_line(level->first_line());
    update_title();
    update_actions();
}

// Here first is where the change begins and delta is how many lines came (positive) or went
// (negative); 0 means no line moved. The current line has to be read before set_range can clear
// it, and the view's own lines_changed follows once range and current line are right.
void ScriptWindow::lines_changed(int first, int delta) {
    const int current = view_->current_line();
    if (delta) jumps_.shift(first, delta);
    if (level_) view_->set_range(level_->first_line(), level_->last_line());
    int keep = current;
    if (delta && current >= first) keep = delta < 0 && current < first - delta ? first : current + delta;
    if (view_->shows(keep)) view_->set_current_line(keep, false);
    else if (level_) view_->set_current_line(std::min(keep, level_->last_line()), false);
    view_->lines_changed();
    // Rows of a list name lines that may have moved: the list is made anew
    // only by asking again.
    if (delta) list_panel_->hide();
    update_title();
    update_actions();
}

void ScriptWindow::update_title() {
    const QString tag = level_ ? level_->tag() : QString();
    setWindowTitle(tag.isEmpty() ? QStringLiteral("Script") : QStringLiteral("Script - %1").arg(tag));
}

// Has to run after a change of current line, history or level. The view triggers it through
// currentLineChanged; a change to the history alone needs its own call.
void ScriptWindow::update_actions() {
    const bool line = view_->current_line() != 0;
    action(QStringLiteral("back_script_menu"))->setEnabled(jumps_.can_back());
    action(QStringLiteral("forward_script_menu"))->setEnabled(jumps_.can_forward());
    for (const char* name : {"find_uses_script_menu", "edit_line_script_menu", "delete_line_script_menu"})
        action(QLatin1String(name))->setEnabled(line);
    action(QStringLiteral("insert_line_script_menu"))
        ->setEnabled(line && level_ && level_->in_program(view_->current_line()));
}

// -- Going places ------------------------------------------------------------------------

void ScriptWindow::show_line(int line) {
    // Unlike go_to, this leaves no history entry and sends no objectLineChosen, so an owner can
    // answer that signal with show_line and start no loop.
    if (!view_->shows(line)) return;
    view_->set_current_line(line, true);
}

// The common end of go_to, back and forward. It neither touches the history nor tests the range,
// so both are up to the caller.
void ScriptWindow::jump(int line) {
    view_->set_current_line(line, true);
    emit objectLineChosen(line);
    update_actions();
}

void ScriptWindow::go_to(int line) {
    if (!view_->shows(line)) return;
    if (view_->current_line() && view_->current_line() != line) jumps_.leave(view_->current_line());
    jump(line);
}

void ScriptWindow::back() {
    if (const auto to = jumps_.back(view_->current_line())) jump(*to);
    update_actions();
}

void ScriptWindow::forward() {
    if (const auto to = jumps_.forward(view_->current_line())) jump(*to);
    update_actions();
}

void ScriptWindow::follow_link(int line, int link) {
    if (!level_) return;
    const std::optional<int> target = level_->link_target(line, link);
    // With no target the view stays put, and the link's tooltip text appears in the status line as
    // the reason.
    if (!target) {
        status_->setText(level_->link_tip(line, link).text);
        return;
    }
    status_->clear();
    // go_to stores the current line, so the link's own line has to be current for Back to return
    // to it. The view's release handler has already seen to that; this covers other callers.
    if (view_->current_line() != line) view_->set_current_line(line, false);
    go_to(*target);
}

// -- Lists ---------------------------------------------------------------------------------

void ScriptWindow::show_list(const QString& title, const QString& what, const std::vector<LineListRow>& rows) {
    // Rows and list items share one order, and open_row uses an item's index to find its row, so
    // the list must not be sorted on its own.
    rows_ = rows;
    list_title_->setText(title);
    list_->headerItem()->setText(what_column, what);
    list_->clear();
    for (const LineListRow& row : rows) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(line_column, QString::number(row.line));
        item->setTextAlignment(line_column, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(what_column, row.what);
        // A row whose line lies outside the document keeps an empty text column, and doc_->line is
        // not called for it.
        if (doc_ && row.line >= 1 && row.line <= doc_->line_count) item->setText(text_column, shown(doc_->line(row.line)));
    }
    list_->resizeColumnToContents(line_column);
    list_->resizeColumnToContents(what_column);
    list_->setVisible(!rows.empty());
    list_panel_->show();
}

void ScriptWindow::open_row(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    go_to(rows_[static_cast<size_t>(row)].line);
}

void ScriptWindow::find_uses() {
    const int line = view_->current_line();
    if (!level_ || !line) return;
    QString title;
    // A statement of its own, because uses_of is handed title to fill and show_list reads it;
    // within one call the order of arguments is not fixed.
    const std::vector<LineListRow> rows = level_->uses_of(line, title);
    show_list(title, QStringLiteral("Named by"), rows);
}

// The view has already made the clicked line current, and the actions work on that, so the line
// and link passed in are not needed.
void ScriptWindow::context_menu(int, int, QPoint global_pos) {
    update_actions();
    context_->popup(global_pos);
}

// -- Find and Go to Line ---------------------------------------------------------------------

void ScriptWindow::show_find() {
    go_to_bar_->hide();
    find_bar_->show();
    find_box_->setFocus();
    find_box_->selectAll();
}

void ScriptWindow::find_next(bool backwards) {
    if (!doc_ || !level_) return;
    // F3 with an empty box opens the bar instead of searching for nothing.
    if (find_box_->text().isEmpty()) {
        show_find();
        return;
    }
    FindRequest request;
    request.text = find_box_->text().toLatin1().toStdString();
    request.match_case = match_case_->isChecked();
    request.backwards = backwards;
    const bool whole = whole_file_->isChecked();
    request.first_line = whole ? 1 : level_->first_line();
    request.last_line = whole ? static_cast<int>(doc_->line_count) : level_->last_line();
    // Column -1 takes in the whole current line. While a match stands, the search goes on from it
    // and not from the current line: after a match at column 7, a forward search continues at byte
    // 8.
    TextPlace from{view_->current_line(), -1};
    if (view_->match()) from = view_->match()->at;
    const std::optional<TextMatch> found = find_text(*doc_, request, from);
    if (!found) {
        view_->set_match(std::nullopt);
        status_->setText(QStringLiteral("Cannot find \"%1\"").arg(find_box_->text()));
        return;
    }
    // Stored before the range test, so a match outside the level, which the view cannot show,
    // still moves the next search on.
    view_->set_match(found);
    if (view_->shows(found->at.line)) {
        status_->clear();
        go_to(found->at.line);
        return;
    }
    // The line's text goes in last, in one call with the tag, so percent signs in it are not taken
    // for placeholders. At most 200 characters are shown.
    status_->setText(QStringLiteral("Line %1, outside level %2: %3")
                         .arg(found->at.line)
                         .arg(level_->tag(), shown(doc_->line(found->at.line)).left(200)));
}

void ScriptWindow::show_go_to() {
    find_bar_->hide();
    go_to_bar_->show();
    go_to_box_->setFocus();
    go_to_box_->selectAll();
}

QString ScriptWindow::go_to_entry(const QString& entry) {
    if (!level_) return {};
    const std::optional<GotoTarget> target = parse_goto(entry.toLatin1().toStdString());
    if (!target) return QStringLiteral("Type a line of the file, such as 57, or # and a line's number, such as #123");
    if (const auto* file_line = std::get_if<FileLineTarget>(&*target)) {
        // Tested here because go_to drops a line outside the range without a word.
        if (!view_->shows(file_line->line))
            return QStringLiteral("Line %1 is not in level %2, which runs from line %3 to line %4")
                .arg(file_line->line)
                .arg(level_->tag())
                .arg(level_->first_line())
                .arg(level_->last_line());
        go_to(file_line->line);
        return {};
    }
    const long long number = std::get<NumberTarget>(*target).number;
    const std::vector<LineListRow> rows = level_->numbered(number);
    if (rows.empty()) return QStringLiteral("No line of level %1 is numbered %2").arg(level_->tag()).arg(number);
    // Several lines can carry one number: the list then offers them all, and the view goes to the
    // first.
    if (rows.size() > 1) show_list(QStringLiteral("Lines numbered %1").arg(number), QStringLiteral("Part"), rows);
    go_to(rows.front().line);
    return {};
}

// -- Edits ------------------------------------------------------------------------------------

void ScriptWindow::edit_line() {
    if (view_->current_line()) view_->open_editor();
}

void ScriptWindow::insert_line_below() {
    const int line = view_->current_line();
    if (!level_ || !line) return;
    // update_actions already disables the menu item in this case; the test here gives other
    // callers a reason in the status line.
    if (!level_->in_program(line)) {
        status_->setText(QStringLiteral("New lines go in the program part, below its first end marker"));
        return;
    }
    emit insertLineWanted(line);
}

void ScriptWindow::delete_line() {
    if (const int line = view_->current_line()) emit deleteLineWanted(line);
}

// Escape in the Find or Go to box puts the box away and returns to the lines.
bool ScriptWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == find_box_ || watched == go_to_box_) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        (watched == find_box_ ? find_bar_ : go_to_bar_)->hide();
        view_->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptWindow::closeEvent(QCloseEvent* event) {
    // Has to come before the window hides: close_editor does nothing once the editor is not
    // visible, and a child of a hidden window is not. Typed text is dropped, not written.
    view_->close_editor();
    QWidget::closeEvent(event);
}

} // namespace morvex
