#pragma once

#include <QDialog>

class QGroupBox;
class QProgressBar;

namespace morvex {

// "Processing Status": shows the progress of a long insertion.
class StatusWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatusWindow(QWidget* parent = nullptr);
    void set_status_text(const QString& text); // the frame's title
    void set_maximum(int maximum);
    void set_value(int value);
    void bring_to_front();
    QString status_text() const;
    int maximum() const;
    int value() const;

private:
    QGroupBox* frame_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

} // namespace morvex
