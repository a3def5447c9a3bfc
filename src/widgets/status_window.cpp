#include "status_window.h"
#include "window_units.h"

#include <algorithm>

#include <QGroupBox>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

namespace morvex {

namespace {
} // namespace

// A tool window stays out of the task bar; without a system menu it has no
// close button, so only the insertion that opened it closes it.
StatusWindow::StatusWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("Form10");
    setWindowTitle("Processing Status");
    setFixedSize(px(3255), px(855));

    frame_ = new QGroupBox("Idle...", this);
    frame_->setObjectName("Frame1");
    frame_->setGeometry(px(120), px(120), px(3015), px(615));
    bar_ = new QProgressBar(frame_);
    bar_->setObjectName("ProgressBar1");
    bar_->setGeometry(px(120), px(240), px(2775), px(255));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void StatusWindow::set_status_text(const QString& text) { frame_->setTitle(text); }

// A bar whose range is empty turns into a busy indicator; the status window
// always shows a plain bar, so its maximum is at least 1.
void StatusWindow::set_maximum(int maximum) {
    bar_->setRange(0, std::max(maximum, 1));
}

// A value outside the range would be ignored and leave a stale bar.
void StatusWindow::set_value(int value) { bar_->setValue(std::clamp(value, 0, bar_->maximum())); }

void StatusWindow::bring_to_front() {
    raise();
    activateWindow();
}

QString StatusWindow::status_text() const { return frame_->title(); }
int StatusWindow::maximum() const { return bar_->maximum(); }
int StatusWindow::value() const { return bar_->value(); }

} // namespace morvex
