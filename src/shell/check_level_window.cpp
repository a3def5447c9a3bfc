/*
 * Checks a copy of the document on a worker thread and lists the findings in a tree. check_again
 * starts a run through start_check; the worker posts its result back to the window's thread, which
 * either shows it through show_findings or, when another check was asked for meanwhile, starts
 * over. running_ and again_wanted_ are read and written on the window's thread alone, so they need
 * no lock. Row n of the list is findings_[n], which is how open_finding gets from a double-click
 * to a line.
 */
#include "check_level_window.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "latin1.h"


namespace morvex {

namespace {

// The values are the tree's column numbers, so their order must match the labels given to
// setHeaderLabels.
enum Column { severity_column, line_column, code_column, message_column };

// (kind, index) of the object whose line is `line`, if one is.
std::optional<std::pair<ObjectKind, int>> object_on_line(const LevelState& level, int line) {
    for (ObjectKind kind : object_kinds) {
        const auto& lines = level.object_tables.of(kind);
        const auto at = std::find(lines.begin(), lines.end(), line);
        // Indexes count from 1: a line found at the table's offset 0 gives index 1. The first kind
        // that holds the line wins.
        if (at != lines.end()) return std::pair{kind, static_cast<int>(at - lines.begin()) + 1};
    }
    return std::nullopt;
}

} // namespace

CheckLevelWindow::CheckLevelWindow(QWidget* parent, DocumentSession& session)
    : QDialog(parent), session_(session), doc_(session.document()), level_(session.level()) {
    setObjectName(QStringLiteral("check_level_window"));
    setModal(false);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("findings_list"));
    list_->setHeaderLabels({QString(), QStringLiteral("Line"), QStringLiteral("Code"), QStringLiteral("Message")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setWordWrap(false);
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionResizeMode(severity_column, QHeaderView::Fixed);
    list_->header()->resizeSection(severity_column, 28);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { open_finding(list_->indexOfTopLevelItem(item)); });

    clean_ = new QLabel(this);
    clean_->setObjectName(QStringLiteral("no_findings_label"));
    clean_->setAlignment(Qt::AlignCenter);

    line_text_ = new QLineEdit(this);
    line_text_->setObjectName(QStringLiteral("line_text"));
    line_text_->setReadOnly(true);
    line_text_->setPlaceholderText(QStringLiteral("Double-click a finding to see its line"));

    again_ = new QPushButton(QStringLiteral("Check &Again"), this);
    again_->setObjectName(QStringLiteral("check_again_button"));
    connect(again_, &QPushButton::clicked, this, &CheckLevelWindow::check_again);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close_button"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(again_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(clean_, 1);
    layout->addWidget(line_text_);
    layout->addLayout(buttons);
    resize(760, 320);
    connect(&session_, &DocumentSession::stepDone, this, &CheckLevelWindow::check_again);
    // Until the first result arrives, only the label shows, with its "Checking..." text.
    // check_again comes last because it uses the widgets made above.
    list_->setVisible(false);
    line_text_->setVisible(false);
    check_again();
}

// The check's thread posts its result to this window; joining it here, before
// the window's events are dropped, keeps that post from outliving the window.
CheckLevelWindow::~CheckLevelWindow() {
    if (worker_.joinable()) worker_.join();
}

void CheckLevelWindow::check_again() {
    setWindowTitle(QStringLiteral("Check Level %1 - Checking...").arg(shown(level_.current_level)));
    clean_->setText(QStringLiteral("Checking..."));
    list_->setEnabled(false);
    // A check under way is not interrupted. Three calls during one run set the same flag and lead
    // to a single further run.
    if (running_) {
        again_wanted_ = true;
        return;
    }
    start_check();
}

void CheckLevelWindow::start_check() {
    // Assigning to a std::thread that is still joinable ends the program, so any earlier worker is
    // joined first.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    // A copy of the line table and its store: the document may change while
    // the check reads it.
    auto snapshot = std::make_shared<const MissionDocument>(doc_);
    // The worker gets its own copy of the tag, which also names the level in the result's title
    // even if current_level has changed by then.
    std::string tag(level_.current_level);
    worker_ = std::thread([this, snapshot = std::move(snapshot), tag = std::move(tag)]() mutable {
        std::vector<Finding> found = check_level(*snapshot, tag);
        // Frees the document copy before the result is posted, so the join in the posted call does
        // not wait for that.
        snapshot.reset();
        QMetaObject::invokeMethod(
            this,
            [this, found = std::move(found), tag = std::move(tag)]() mutable {
                // Posting was the worker's last step, so this join is short. It leaves worker_
                // empty for the next start_check.
                worker_.join();
                // The result is already out of date, so it is dropped unseen. running_ stays true
                // across the restart, which keeps open_finding refusing rows until a run ends with
                // no new request.
                if (again_wanted_) {
                    again_wanted_ = false;
                    start_check();
                    return;
                }
                running_ = false;
                show_findings(std::move(found), tag);
            },
            Qt::QueuedConnection);
    });
}

void CheckLevelWindow::show_findings(std::vector<Finding> found, const std::string& level_tag) {
    findings_ = std::move(found);
    const QString tag = shown(level_tag);
    setWindowTitle(QStringLiteral("Check Level %1 - %2").arg(tag, shown(counts_text(count_findings(findings_)))));
    list_->setEnabled(true);
    list_->clear();
    line_text_->clear();
    const QIcon error_icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning_icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const Finding& f : findings_) {
        auto* item = new QTreeWidgetItem(list_);
        // Every severity other than error gets the warning icon.
        item->setIcon(severity_column, f.severity == Severity::error ? error_icon : warning_icon);
        item->setToolTip(severity_column, shown(std::string(severity_name(f.severity))));
        item->setText(line_column, QString::number(f.line));
        item->setTextAlignment(line_column, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(code_column, shown(std::string(code_name(f.code))));
        item->setText(message_column, shown(f.message));
        item->setToolTip(message_column, shown(f.message));
    }
    list_->resizeColumnToContents(line_column);
    list_->resizeColumnToContents(code_column);
    clean_->setText(QStringLiteral("Level %1 checks clean: no errors and no warnings.").arg(tag));
    // The label takes the list's place when nothing was found. During a later check the list, if
    // it has rows, stays visible but disabled.
    list_->setVisible(!findings_.empty());
    clean_->setVisible(findings_.empty());
    line_text_->setVisible(!findings_.empty());
    emit checked();
}

void CheckLevelWindow::open_finding(int row) {
    // Until the check ends, a row may name a line that has moved.
    if (running_) return;
    // indexOfTopLevelItem gives -1 for an item that is not a top-level row.
    if (row < 0 || row >= static_cast<int>(findings_.size())) return;
    // Document lines count from 1. A finding whose line is outside 1 to line_count, such as 0,
    // shows its number with no text after it.
    const int line = findings_[static_cast<size_t>(row)].line;
    // The line as it stands now: an edit since the check may have changed it.
    const std::string text(line >= 1 && line <= doc_.line_count ? doc_.line(line) : std::string_view());
    // The number is filled in before the text, so a "%1" inside the script line is shown as it
    // stands and not replaced.
    line_text_->setText(QStringLiteral("%1: %2").arg(line).arg(shown(text)));
    // Shows a long line from its start.
    line_text_->setCursorPosition(0);
    if (const auto object = object_on_line(level_, line)) session_.show(object->first, object->second);
}

} // namespace morvex
