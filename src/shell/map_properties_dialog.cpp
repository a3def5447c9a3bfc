/*
 * Shows a level's header values in a fixed-size dialog and turns the edited boxes back into a
 * form. The constructor fills and enables the boxes from the form it is given and keeps a copy in
 * shown_; form() starts from that copy and overwrites only what the boxes can change.
 * show_map_properties runs the whole path: it reads the form from the session, waits for the
 * dialog, and after OK applies the result inside one EditStep. The document is not written while
 * the dialog is open.
 */
#include "map_properties_dialog.h"
#include "window_units.h"
#include "latin1.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "small_windows.h"

namespace morvex {

namespace {


// Every box sits inside its titled frame, below the title.
constexpr int inner_x = px(120);
constexpr int inner_y = px(330);
constexpr int inner_h = px(315);
// The box ends at 330 + 315 = 645 units, which leaves 210 below it inside the frame.
constexpr int frame_h = px(855);

// A box the user never typed in gives back the very bytes it was filled with.
std::string edited_text(const QLineEdit* box, const std::string& was) {
    // setText clears the modified flag, so filling the box does not count as typing. Returning
    // `was` spares untouched text the trip to QString and back.
    return box->isModified() ? bytes_of(box->text()) : was;
}

// Takes unscaled units and applies px() itself, so callers must not scale first. The dialog owns
// the frame.
QGroupBox* add_frame(QWidget* dialog, const char* title, int x, int y, int w) {
    auto* frame = new QGroupBox(QString::fromLatin1(title), dialog);
    frame->setGeometry(px(x), px(y), px(w), frame_h);
    return frame;
}

void place_inside(QWidget* control, int frame_w) {
    // Equal margins on both sides: a frame 1695 wide leaves 1695 - 240 = 1455 units for the
    // control.
    control->setGeometry(inner_x, inner_y, px(frame_w) - 2 * inner_x, inner_h);
}

QPoint screen_origin(QWidget* parent) {
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the origin is (0, 0).
    return screen ? screen->geometry().topLeft() : QPoint();
}

struct CounterPlace {
    Counter counter;
    const char* title;
    const char* name;
    int x, y, w;
};

// Each row names its counter, so the row order does not decide which value a box gets. A row left
// out would be zero-filled, with null strings for its title and name.
constexpr std::array<CounterPlace, counter_count> counter_places = {{
    {Counter::target_score, "Target Score", "target_score_box", 4200, 120, 1695},
    {Counter::secret_missions, "No. Secret Missions", "secret_missions_box", 3600, 1200, 2295},
    {Counter::normal_missions, "No. Normal Missions", "normal_missions_box", 4080, 2280, 1815},
    {Counter::total_missions, "Total No. Missions", "total_missions_box", 4080, 3360, 1815},
}};

} // namespace

MapPropertiesDialog::MapPropertiesDialog(QWidget* parent, const MapPropertiesForm& form)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint), shown_(form) {
    setObjectName("Form6");
    setWindowTitle("Map Properties");
    setFixedSize(px(6015), px(4335));
    move(screen_origin(parent) + QPoint(px(2955), px(2175)));

    auto* id_frame = add_frame(this, "Mission ID No.", 120, 120, 1695);
    mission_id_ = new QComboBox(id_frame);
    mission_id_->setObjectName("mission_id_list");
    place_inside(mission_id_, 1695);
    if (form.mission_id) {
        for (const std::string& id : mission_ids()) mission_id_->addItem(shown(id));
        // The items were added in mission_ids() order, so the list index and the form's index are
        // the same number.
        mission_id_->setCurrentIndex(*form.mission_id);
    } else {
        mission_id_->setEnabled(false);
    }

    map_file_ = add_box("Map File Name", "map_file_box", 2040, 120, 1935);
    description_ = add_box("Name / Description", "description_box", 120, 1200, 3255);
    cars_ = add_box("No. Cars To Track", "cars_to_track_box", 120, 2280, 1935);

    auto* cops_frame = add_frame(this, "Cops?", 2280, 2280, 1215);
    cops_ = new QCheckBox("Yes", cops_frame);
    cops_->setObjectName("cops_box");
    place_inside(cops_, 1215);

    // Four boxes depend on the map line; the map file and cops boxes also need a value of their
    // own.
    const bool has_map_line = form.map_line.has_value();
    description_->setEnabled(has_map_line);
    cars_->setEnabled(has_map_line);
    description_->setText(shown(form.description));
    cars_->setText(shown(form.cars_to_track));
    map_file_->setEnabled(has_map_line && form.map_file);
    if (form.map_file) map_file_->setText(shown(*form.map_file));
    cops_->setEnabled(has_map_line && form.cops);
    // An unknown value shows as an unticked, disabled box; form() leaves it unknown instead of
    // reading the tick as a no.
    cops_->setChecked(form.cops.value_or(false));

    for (const CounterPlace& place : counter_places) {
        QLineEdit* box = add_box(place.title, place.name, place.x, place.y, place.w);
        const CounterBox& counter = form.counter(place.counter);
        box->setEnabled(counter.line.has_value());
        box->setText(shown(counter.value));
        // Stored by enum value, the same index form() uses to pair each box with its counter.
        counters_[static_cast<size_t>(place.counter)] = box;
    }

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok_button");
    ok->setGeometry(px(120), px(3840), px(1215), px(375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog already takes Escape as Cancel.
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel_button");
    cancel->setGeometry(px(1560), px(3840), px(1215), px(375));
    // Keeps OK the default button when the focus moves to Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* MapPropertiesDialog::add_box(const char* title, const char* name, int x, int y, int w) {
    auto* box = new QLineEdit(add_frame(this, title, x, y, w));
    box->setObjectName(name);
    // QLineEdit otherwise cuts text at 32767 characters, and an edit to a cut value would lose the
    // rest of it.
    box->setMaxLength(std::numeric_limits<int>::max());
    place_inside(box, w);
    return box;
}

MapPropertiesForm MapPropertiesDialog::form() const {
    // Starting from the copy carries over the line numbers and the values that were absent, which
    // no box holds.
    MapPropertiesForm edited = shown_;
    if (shown_.mission_id) edited.mission_id = mission_id_->currentIndex();
    edited.description = edited_text(description_, shown_.description);
    edited.cars_to_track = edited_text(cars_, shown_.cars_to_track);
    if (shown_.map_file) edited.map_file = edited_text(map_file_, *shown_.map_file);
    if (shown_.cops) edited.cops = cops_->isChecked();
    for (size_t c = 0; c < counters_.size(); ++c)
        edited.counters[c].value = edited_text(counters_[c], shown_.counters[c].value);
    return edited;
}

bool show_map_properties(QWidget* parent, DocumentSession& session) {
    MapPropertiesDialog dialog(parent, read_map_properties(session.document(), session.level()));
    // Cancel leaves before an EditStep exists, so there is nothing to undo.
    if (dialog.exec() != QDialog::Accepted) return false;
    EditStep step(session, QStringLiteral("Map Properties"));
    // The changes go through the step's own document and level, and commit comes only after they
    // are all made.
    apply_map_properties(step.document(), step.level(), dialog.form());
    step.commit();
    return true;
}

} // namespace morvex
