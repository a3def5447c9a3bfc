#include "qt_prompts.h"

#include <cstdlib>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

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
    switch (request.buttons) {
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
    switch (pressed) {
    case QMessageBox::Yes: return Button::yes;
    case QMessageBox::No: return Button::no;
    case QMessageBox::Cancel: return Button::cancel;
    default: return request.buttons == ButtonSet::ok ? Button::ok : Button::cancel;
    }
}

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
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = dialog.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

void QtPrompts::end_program(int exit_code) { std::exit(exit_code); }

} // namespace morvex
