/*
 * Builds a small modal box from children placed at fixed coordinates: no layout is used, and each
 * position and size passes through px. show_about keeps the box on the stack and blocks in exec
 * until it is closed. The constructor does all the rest, and takes its version text from
 * version_line.
 */
#include "about_box.h"
#include "window_units.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "small_windows.h"

// The picture is compiled into the dialogs' library; a static library's
// resources are registered by hand, outside any namespace.
static void register_dialog_resources() { Q_INIT_RESOURCE(dialogs); }

namespace morvex {

namespace {

// The picture starts at 3720, 15 units inside this column. It is created after the labels, so it
// is stacked above them where they overlap.
constexpr int column_width = px(3735);

QLabel* centred_line(QWidget* parent, const QString& text, const char* name, int y, int h) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(0, px(y), column_width, px(h));
    return label;
}

} // namespace

// QStringLiteral needs a literal, so MORVEX_VERSION must expand to a quoted string.
QString version_line() { return QStringLiteral("Version: ") + QStringLiteral(MORVEX_VERSION); }

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    // Must come before the QPixmap below is made: until the resources are registered, its ":/"
    // path finds nothing.
    register_dialog_resources();
    setObjectName("Form4");
    setWindowTitle("About Morvex");
    setFixedSize(px(4965), px(3795));

    QLabel* heading = centred_line(this, "Created By:", "created_by_label", 120, 375);
    QFont bold("Arial", 12);
    bold.setBold(true);
    heading->setFont(bold);
    centred_line(this, "The Morvex2 developers", "credit_label", 495, 285);
    centred_line(this, version_line(), "version_label", 1080, 285);

    auto* credits = new QLabel(
        "A mission editor for Grand Theft Auto (1997). Thanks to everyone who "
        "keeps mapping the game's cities and missions.",
        this);
    credits->setObjectName("credits_label");
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    credits->setGeometry(px(360), px(2280), px(3135), px(975));

    auto* picture = new QLabel(this);
    picture->setObjectName("about_picture");
    picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(":/morvex/about.png"));
    // 3720 + 1260 is 4980 and the height is 3810, each 15 units more than the box, which clips the
    // right and bottom edges.
    picture->setGeometry(px(3720), 0, px(1260), px(3810));

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok_button");
    ok->setGeometry(px(2400), px(3360), px(975), px(375));
    ok->setDefault(true);
    // Enter and Escape both close the box: OK is its default and its cancel.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Centres on the whole screen that holds the parent, not on the parent itself. setFixedSize
    // has already settled width() and height().
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

void show_about(QWidget* parent, const QString& /*install_dir*/) {
    AboutBox box(parent);
    box.exec();
}

} // namespace morvex
