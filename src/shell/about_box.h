#pragma once

#include <QDialog>

namespace morvex {

// Form4, "About Morvex": who made the program, its version and a picture.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent);
};

// "Version: " and the program's version number.
QString version_line();

} // namespace morvex
