/*
 * Holds the latest status text and progress of running work and copies them to a status window
 * once the delay has passed.
 */
#include "delayed_status.h"

#include "status_window.h"

namespace morvex {

DelayedStatus::DelayedStatus(QWidget* parent, std::chrono::milliseconds delay)
    : parent_(parent), delay_(delay), text_(QStringLiteral("Idle...")) {
    clock_.start();
}

DelayedStatus::~DelayedStatus() {
    if (window_) window_->close();
}

void DelayedStatus::set_status_text(const QString& text) {
    text_ = text;
    show_when_due();
}

void DelayedStatus::set_progress(int done, int total) {
    done_ = done;
    total_ = total;
    show_when_due();
}

void DelayedStatus::bring_to_front() {
    if (window_) window_->bring_to_front();
}

void DelayedStatus::show_when_due() {
    if (!window_) {
        // The delay counts from construction: with 16 ms, a report at 10 ms is just remembered,
        // and one at 20 ms opens the window with the latest values.
        if (std::chrono::milliseconds(clock_.elapsed()) < delay_) return;
        // Modeless, as the work itself keeps every other window from taking
        // input until it returns.
        window_ = std::make_unique<StatusWindow>(parent_);
        window_->show();
    }
    window_->set_status_text(text_);
    window_->set_maximum(total_);
    window_->set_value(done_);
    // repaint() paints within the call, where update() would wait for the event loop.
    window_->repaint();
}

} // namespace morvex
