#pragma once

#include <QDialog>

class QTextBrowser;

namespace morvex {

// Help > Contents: the program's own help page, shown beside the map.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

} // namespace morvex
