#include "program_code_window.h"
#include "window_units.h"
#include "latin1.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>

#include "level.h"
#include "small_windows.h"

namespace morvex {

namespace {


constexpr int margin = px(120);
// The list leaves 360 twips of the window's width free: its 120 twips margin on
// the left and the rest on the right. Its height leaves the same below the menu
// bar; heights here are the window's inner area, without its title bar.
constexpr int width_allowance = px(360);
constexpr int height_allowance = px(360);
constexpr QSize minimum_size(px(4095), px(3345));

QStringList listing_of(const MissionDocument& doc, int level_line) {
    QStringList items;
    const std::vector<int> listed = program_listing(doc, level_line);
    items.reserve(qsizetype(listed.size()));
    for (int i : listed) {
        const std::string_view line = doc.line(i);
        items.append(shown(line));
    }
    return items;
}

} // namespace

ProgramCodeWindow::ProgramCodeWindow(QWidget* parent, const MissionDocument& doc, int level_line)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("Form11");
    setWindowTitle("Program Code");
    setSizeGripEnabled(false);

    menu_bar_ = new QMenuBar(this);
    menu_bar_->setObjectName("close_menu_bar");
    QAction* close = menu_bar_->addAction("&Close");
    close->setObjectName("close_menu");
    connect(close, &QAction::triggered, this, &QDialog::accept);

    list_ = new QListWidget(this);
    list_->setObjectName("List1");
    list_->setUniformItemSizes(true);
    list_->addItems(listing_of(doc, level_line));

    // A window smaller than its minimum snaps back to it.
    setMinimumSize(minimum_size);
    resize(minimum_size);
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    move((screen ? screen->geometry().topLeft() : QPoint()) + QPoint(px(1740), px(1770)));
}

void ProgramCodeWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QSize size = event->size();
    const int bar = menu_bar_->sizeHint().height();
    menu_bar_->setGeometry(0, 0, size.width(), bar);
    list_->setGeometry(margin, bar + margin, size.width() - width_allowance,
                       size.height() - bar - height_allowance);
}

void show_program_code(QWidget* parent, const MissionDocument& doc, int level_line) {
    ProgramCodeWindow window(parent, doc, level_line);
    window.exec();
}

} // namespace morvex
