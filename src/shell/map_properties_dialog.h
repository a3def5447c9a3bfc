#pragma once

#include <array>

#include <QDialog>

#include "map_properties_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace morvex {

// Form6, "Map Properties": the boxes of a MapPropertiesForm. It edits a copy of
// the form; the caller writes it back with apply_map_properties after OK.
class MapPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    MapPropertiesDialog(QWidget* parent, const MapPropertiesForm& form);
    // The form as the boxes hold it now.
    MapPropertiesForm form() const;

private:
    QLineEdit* add_box(const char* title, const char* name, int x, int y, int w);

    MapPropertiesForm shown_;
    QComboBox* mission_id_ = nullptr;
    QLineEdit* map_file_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* cars_ = nullptr;
    QCheckBox* cops_ = nullptr;
    std::array<QLineEdit*, counter_count> counters_{};
};

} // namespace morvex
