#include "qt_prompts.h"

#include <cstdlib>

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>

namespace morvex {

QString qt_file_filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the name's last parentheses, so a name that
        // shows its own "(*.x;*.y)" gives them up for the real ones.
        QString name = parts[i].trimmed();
        if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('(')))
            name = name.left(name.lastIndexOf(QLatin1Char('('))).trimmed();
        entries << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

QMessageBox::Icon qt_icon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::information: return QMessageBox::Information;
    case MessageIcon::exclamation: return QMessageBox::Warning;
    case MessageIcon::critical: return QMessageBox::Critical;
    case MessageIcon::none: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton qt_button(Button button) {
    switch (button) {
    case Button::yes: return QMessageBox::Yes;
    case Button::no: return QMessageBox::No;
    case Button::cancel: return QMessageBox::Cancel;
    case Button::ok: break;
    }
    return QMessageBox::Ok;
}

} // namespace

Button QtPrompts::message(QWidget* parent, const MessageRequest& request) {
    QMessageBox box(qt_icon(request.icon), request.title, request.text, QMessageBox::NoButton, parent);
    QAbstractButton* save_anyway = nullptr;
    switch (request.buttons) {
    case ButtonSet::save_anyway_cancel:
        save_anyway = box.addButton(QStringLiteral("Save anyway (its changes are lost)"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        break;
    case ButtonSet::ok: box.setStandardButtons(QMessageBox::Ok); break;
    case ButtonSet::yes_no: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case ButtonSet::yes_no_cancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    box.setDefaultButton(qt_button(request.default_button));
    // A pointer that a long command set must not stay busy over the question.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (save_anyway) return box.clickedButton() == save_anyway ? Button::yes : Button::cancel;
    switch (pressed) {
    case QMessageBox::Yes: return Button::yes;
    case QMessageBox::No: return Button::no;
    case QMessageBox::Cancel: return Button::cancel;
    default: return request.buttons == ButtonSet::ok ? Button::ok : Button::cancel;
    }
}

namespace {

// The widest text a column of the file list shows, from samples in the forms
// the list writes them (the system locale's sizes and short dates).
int widest(const QFontMetrics& metrics, const QStringList& samples) {
    int width = 0;
    for (const QString& sample : samples) width = std::max(width, metrics.horizontalAdvance(sample));
    return width;
}

// Widens a file dialog, once it is laid out and just before it appears, until
// its detail list has room for all of its columns.
class ColumnRoom : public QObject {
public:
    ColumnRoom(QFileDialog& dialog, QTreeView& list, int columns)
        : QObject(&dialog), dialog_(dialog), list_(list), columns_(columns) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        // The list of places beside the list may take a share of the growth.
        for (int tries = 0; tries < 3; ++tries) {
            const int missing = columns_ - list_.viewport()->width();
            if (missing <= 0) break;
            dialog_.resize(dialog_.width() + missing, dialog_.height());
        }
        return false;
    }

private:
    QFileDialog& dialog_;
    QTreeView& list_;
    int columns_;
};

// Qt's own file dialog opens too narrow for its detail list, and cuts the
// sizes and dates short: give each column the room its texts need, and the
// dialog the room for the columns. The desktop's own dialog sizes itself.
void fit_file_columns(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    const QFontMetrics metrics(list->font());
    const int padding = 3 * metrics.horizontalAdvance(QLatin1Char('M'));
    const QLocale locale = QLocale::system();
    const QDateTime late(QDate(2026, 12, 28), QTime(23, 58, 58));
    const int columns[] = {
        widest(metrics, {QStringLiteral("A long mission file name.ini")}),
        widest(metrics, {locale.formattedDataSize(1000), locale.formattedDataSize(1023 * 1024 + 1000),
                         locale.formattedDataSize(999LL * 1024 * 1024)}),
        // The types are the system's descriptions of the files' kinds.
        widest(metrics, {QStringLiteral("plain text document"), QStringLiteral("Windows BMP image")}),
        widest(metrics, {locale.toString(late, QLocale::ShortFormat)}),
    };
    QHeaderView* header = list->header();
    int total = 0;
    for (int column = 0; column < 4 && column < header->count(); ++column) {
        header->resizeSection(column, columns[column] + padding);
        total += columns[column] + padding;
    }
    dialog.resize(dialog.width(), std::max(dialog.height(), 26 * metrics.height()));
    new ColumnRoom(dialog, *list, total);
}

} // namespace

std::optional<QString> QtPrompts::choose_file(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setNameFilter(qt_file_filter(request.filter));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (request.mode == FileRequest::Mode::open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("ini"));
    }
    if (!request.initial_path.isEmpty()) dialog.selectFile(request.initial_path);
    fit_file_columns(dialog);
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = dialog.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

void QtPrompts::end_program(int exit_code) { std::exit(exit_code); }

} // namespace morvex
