#include "other_properties_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "latin1.h"
#include "window_units.h"

namespace morvex {

namespace {

// Laid out in twips, as the other object dialogs are.
QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

template <typename W>
W* placed(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* box = placed<QGroupBox>(parent, name, geometry);
    box->setTitle(caption);
    return box;
}

} // namespace

OtherPropertiesDialog::OtherPropertiesDialog(const OtherPropertiesFields& fields, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("OtherProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);
    resize(px(6015), px(2400));

    auto* object = frame(this, "Frame1", QStringLiteral("Object"), twips_rect(120, 120, 5775, 615));
    auto* name = placed<QLabel>(object, "Label1", twips_rect(120, 270, 5535, 255));
    name->setText(QStringLiteral("%1 at block (%2, %3)").arg(fields.name).arg(fields.x).arg(fields.y));

    // The editor knows no fields of these kinds' lines beyond their place:
    // the line is shown whole, and changed in the script view.
    auto* line = frame(this, "Frame2", QStringLiteral("Line %1").arg(fields.line), twips_rect(120, 840, 5775, 735));
    line_box_ = placed<QLineEdit>(line, "Text1", twips_rect(120, 300, 5535, 315));
    line_box_->setReadOnly(true);
    // A box the user cannot type in is not white like the boxes that take typing.
    QPalette still = line_box_->palette();
    still.setColor(QPalette::Base, still.color(QPalette::Window));
    line_box_->setPalette(still);
    line_box_->setText(shown(fields.text));
    line_box_->setCursorPosition(0);

    edit_ = placed<QPushButton>(this, "Command1", twips_rect(2880, 1800, 1455, 375));
    edit_->setText(QStringLiteral("&Edit in Script"));
    edit_->setToolTip(QStringLiteral("Opens the line for editing in the script view"));
    auto* close = placed<QPushButton>(this, "Command2", twips_rect(4440, 1800, 1455, 375));
    close->setText(QStringLiteral("Close"));
    close->setDefault(true);
    close->setFocus();
    connect(edit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool view_other_prop(QWidget* parent, const OtherPropertiesFields& fields) {
    OtherPropertiesDialog dialog(fields, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace morvex
