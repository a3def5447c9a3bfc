#include "side_window.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace morvex {

QRect side_frame(const QRect& main, QSize size, const QRect& area, int least_width) {
    const int height = std::min(size.height(), area.height());
    const int top = std::clamp(main.top(), area.top(), area.bottom() + 1 - height);
    const int right_room = area.right() - main.right();
    const int left_room = main.left() - area.left();
    const bool right = right_room >= left_room;
    int width = size.width();
    int left = 0;
    if (right_room >= width) {
        left = main.right() + 1;
    } else if (left_room >= width) {
        left = main.left() - width;
    } else if (std::max(right_room, left_room) >= least_width) {
        width = std::max(right_room, left_room);
        left = right ? main.right() + 1 : main.left() - width;
    } else {
        width = std::min(width, area.width());
        left = right ? area.right() + 1 - width : area.left();
    }
    return QRect(left, top, width, height);
}

namespace {

// The program's own settings, where the main window keeps its position too.
QSettings settings_store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvex"),
                     QStringLiteral("Morvex"));
}

// The frame the window system draws round `window`, as it stands now.
QMargins frame_of(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Watches a tool window for the user's moves, and keeps its place once the
// user has chosen one.
class SideWindowKeeper : public QObject {
public:
    SideWindowKeeper(QWidget& tool, const QString& settings_key)
        : QObject(&tool), tool_(tool), key_(settings_key + QStringLiteral("/Geometry")) {
        setObjectName(keeper_name);
        tool.installEventFilter(this);
        // A tool window still open when the program ends gets no hide of its own.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &SideWindowKeeper::store);
    }

    static constexpr QLatin1StringView keeper_name{"side_window_keeper"};

    // Before the window is shown: where the user left it, else beside `main`.
    // It is placed while hidden, as a window is placed before its first show,
    // so that the window system takes the position for the frame's.
    void place(const QWidget& main) {
        settled_ = false;
        const QByteArray kept = settings_store().value(key_).toByteArray();
        if (!kept.isEmpty() && tool_.restoreGeometry(kept)) moved_ = true;
        else put_beside(main);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &tool_) return false;
        switch (event->type()) {
        case QEvent::Paint:
            // By its first paint the window system has put the window where
            // it goes; any move after that is the user's.
            if (!settled_) placed_ = tool_.geometry();
            settled_ = true;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (settled_ && tool_.geometry() != placed_) moved_ = true;
            break;
        case QEvent::Hide: store(); break;
        default: break;
        }
        return false;
    }

private:
    void put_beside(const QWidget& main) {
        // The main window's frame is the one the window system will give this
        // window too.
        const QMargins frame = frame_of(main);
        const QRect main_frame = main.frameGeometry();
        const QScreen* screen = main.screen();
        const QRect area = screen ? screen->availableGeometry() : main_frame;
        const int least = tool_.minimumSizeHint().width() + frame.left() + frame.right();
        const QRect at = side_frame(main_frame, tool_.size().grownBy(frame), area, least);
        tool_.resize(at.size().shrunkBy(frame));
        tool_.move(at.topLeft());
    }

    void store() {
        if (moved_) settings_store().setValue(key_, tool_.saveGeometry());
    }

    QWidget& tool_;
    QString key_;
    QRect placed_;
    bool settled_ = false;
    bool moved_ = false;
};

} // namespace

void show_beside(QWidget& tool, QWidget& main, const QString& settings_key) {
    if (!tool.isVisible()) {
        auto* keeper = static_cast<SideWindowKeeper*>(
            tool.findChild<QObject*>(SideWindowKeeper::keeper_name, Qt::FindDirectChildrenOnly));
        if (!keeper) keeper = new SideWindowKeeper(tool, settings_key);
        keeper->place(main);
    }
    tool.show();
}

} // namespace morvex
