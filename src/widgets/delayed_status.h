#pragma once

#include <chrono>
#include <memory>

#include <QElapsedTimer>
#include <QString>

class QWidget;

namespace morvex {

class StatusWindow;

// About one frame of the screen: work that ends sooner has nothing to show.
inline constexpr std::chrono::milliseconds one_frame{16};

// The progress of work that changes the document in one go. Its reports come
// from inside the work, while the document is half changed, so nothing here
// runs events: no timer, no click and no close request can reach the
// document before the work is done. The status window appears only once the
// work has run longer than `delay`, and is painted on the spot at each report;
// work that ends sooner shows no window at all. The window is closed when
// this object goes. Where the window system lets a new window be drawn only
// after an event of its own (X11), such a window shows its frame with a blank
// inside until it closes; a kill frenzy's run, far below a frame on the largest
// file the editor holds, never comes to that.
class DelayedStatus {
public:
    explicit DelayedStatus(QWidget* parent, std::chrono::milliseconds delay = one_frame);
    ~DelayedStatus();
    DelayedStatus(const DelayedStatus&) = delete;
    DelayedStatus& operator=(const DelayedStatus&) = delete;

    void set_status_text(const QString& text);
    void set_progress(int done, int total);
    void bring_to_front();

    // The window, once the work has run long enough to show it; else null.
    StatusWindow* window() const { return window_.get(); }

private:
    // Shows the window when it is due, and paints what it holds now.
    void show_when_due();

    QWidget* parent_;
    std::chrono::milliseconds delay_;
    QElapsedTimer clock_;
    std::unique_ptr<StatusWindow> window_;
    QString text_;
    int done_ = 0;
    int total_ = 1;
};

} // namespace morvex
