#pragma once

#include <array>

#include <QDialog>
#include <QString>

#include "mission_document.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace morvex {

class Prompts;

// Option n (1..18) of the chooser: its caption, and the picture of its city.
QString level_caption(int option);
QString city_picture(int option); // "\images\nyc.cmp.bmp", ...

// "Select Your Level" (Form3): the 18 levels in three city columns, only the
// ones the file holds can be chosen. Edit reports the chosen option and closes;
// Exit ends the program, since nothing in the freshly read file needs saving.
class LevelChooser : public QDialog {
    Q_OBJECT
public:
    LevelChooser(QWidget* parent, const LevelPresence& present, Prompts& prompts);

    QRadioButton* option(int n) const; // 1..18
    QPushButton* edit_button() const;
    QPushButton* exit_button() const;

signals:
    // Edit, with the option chosen (1..18); the chooser closes right after.
    void levelChosen(int option);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void edit();
    void exit_program();

    Prompts& prompts_;
    std::array<QRadioButton*, level_count> options_{};
    QButtonGroup* group_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace morvex
