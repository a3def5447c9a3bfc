/*
 * Builds a modal dialog of radio buttons from small fixed tables and turns the user's choice into
 * an option number. The same number n is the button's id in the group, yields caption and city by
 * division, and is one more than its index in the presence flags and in options_. Checking a
 * button enables Edit; edit() then finds the checked one, emits levelChosen and closes, while
 * exit_program() goes through Prompts.
 */
#include "level_chooser.h"
#include "window_units.h"

#include <QGuiApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "prompts.h"

namespace morvex {

namespace {

// The dialog is laid out in twips, 15 to the pixel.
QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// Captions for rows 3 to 6 of a column; level_caption() makes the first two from the city's name.
// The index is row - 2, at most 3, so the null entries are not reached.
constexpr std::array<const char*, 6> row_captions = {
    "Deathmatch", "Canon Ball Run 1", "Canon Ball Run 2", "Canon Ball Run 3", nullptr, nullptr};
constexpr std::array<const char*, 3> city_names = {"Liberty City", "San Andreas", "Vice City"};
constexpr std::array<const char*, 3> city_pictures = {
    "\\images\\nyc.cmp.bmp", "\\images\\sanb.cmp.bmp", "\\images\\miami.cmp.bmp"};
constexpr std::array<int, 3> column_left = {240, 2280, 4320};
constexpr std::array<int, 6> row_top = {1080, 1440, 1800, 2160, 2520, 2880};
// Each column's frame; the options inside keep their places on the dialog.
constexpr int frame_top = 720;
constexpr int frame_width = 1935;
constexpr int frame_height = 2520;

} // namespace

// Options count from 1, six to a city, so the divisions work on option - 1. Option 9 gives city 1
// and row 2, hence row_captions[0], "Deathmatch"; option 14 gives city 2 and row 1, "2nd Vice
// City". The range is not checked.
QString level_caption(int option) {
    const int city = (option - 1) / 6;
    const int row = (option - 1) % 6;
    if (row == 0) return QStringLiteral("1st %1").arg(QLatin1String(city_names[static_cast<size_t>(city)]));
    if (row == 1) return QStringLiteral("2nd %1").arg(QLatin1String(city_names[static_cast<size_t>(city)]));
    return QLatin1String(row_captions[static_cast<size_t>(row - 2)]);
}

QString city_picture(int option) {
    return QLatin1String(city_pictures[static_cast<size_t>((option - 1) / 6)]);
}

LevelChooser::LevelChooser(QWidget* parent, const LevelPresence& present, Prompts& prompts)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Select Your Level"));
    setModal(true);
    setFixedSize(px(6495), px(3480));

    auto* prompt = new QLabel(QStringLiteral("Please Choose The Level You Want To Edit:"), this);
    prompt->setGeometry(twips_rect(240, 240, 3615, 255));

    edit_ = new QPushButton(QStringLiteral("Edit"), this);
    edit_->setObjectName(QStringLiteral("edit_button"));
    edit_->setGeometry(twips_rect(3960, 180, 1095, 375));
    edit_->setDefault(true);
    edit_->setEnabled(false);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setObjectName(QStringLiteral("exit_button"));
    exit_->setGeometry(twips_rect(5160, 180, 1095, 375));
    // Otherwise Exit would become the default button while it has the focus, and Enter would press
    // it; now Enter still means Edit.
    exit_->setAutoDefault(false);

    // One group across the three frames: choosing any option clears the others.
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int city = 0; city < 3; ++city) {
        // The frame starts 120 twips left of its column and the buttons sit 120 inside it, so they
        // land on column_left again. Heights work alike: 1080 - 720 = 360 for the first row.
        const int frame_left = column_left[static_cast<size_t>(city)] - 120;
        auto* frame = new QGroupBox(QStringLiteral("%1 Levels").arg(QLatin1String(city_names[static_cast<size_t>(city)])), this);
        frame->setObjectName(QStringLiteral("Frame%1").arg(city + 1));
        frame->setGeometry(twips_rect(frame_left, frame_top, frame_width, frame_height));
        for (int row = 0; row < 6; ++row) {
            const int n = city * 6 + row + 1;
            auto* option = new QRadioButton(level_caption(n), frame);
            option->setObjectName(QStringLiteral("Option%1").arg(n));
            option->setGeometry(twips_rect(120, row_top[static_cast<size_t>(row)] - frame_top, 1695, 255));
            option->setEnabled(present[static_cast<size_t>(n - 1)]);
            group_->addButton(option, n);
            options_[static_cast<size_t>(n - 1)] = option;
        }
    }
    // Moving the choice toggles two buttons, the old one off and the new one on; the test reacts
    // to the one that was switched on.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) edit_->setEnabled(true);
    });
    connect(edit_, &QPushButton::clicked, this, &LevelChooser::edit);
    connect(exit_, &QPushButton::clicked, this, &LevelChooser::exit_program);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

QRadioButton* LevelChooser::option(int n) const { return options_[static_cast<size_t>(n - 1)]; }
QPushButton* LevelChooser::edit_button() const { return edit_; }
QPushButton* LevelChooser::exit_button() const { return exit_; }

void LevelChooser::edit() {
    int chosen = 0;
    for (int n = 1; n <= level_count && chosen == 0; ++n)
        if (option(n)->isChecked()) chosen = n;
    if (chosen == 0) return;
    emit levelChosen(chosen);
    accept();
}

void LevelChooser::exit_program() {
    prompts_.end_program(0);
    done(QDialog::Rejected);
}

// The chooser has no close box and no Cancel: Edit or Exit are the ways out.
void LevelChooser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LevelChooser::closeEvent(QCloseEvent* event) {
    // A spontaneous close comes from the window system, for example by Alt+F4, and is refused; a
    // close() called by the program goes through to QDialog.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace morvex
