#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "renumber.h"
#include "script_model.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace morvex {

// Tools > Renumber Level: which part, which lines, the start and the step,
// and a preview of what the renumbering changes or why it may not. Reads the
// document only (its level's model built once, as the document stays as it
// is while the dialog is up, so that each preview works out a plan alone);
// the caller applies plan() after OK.
class RenumberDialog : public QDialog {
    Q_OBJECT
public:
    RenumberDialog(QWidget* parent, const MissionDocument& doc, std::string tag);

    RenumberRequest request() const;
    // The plan for the request the boxes hold now.
    const RenumberPlan& plan() const { return plan_; }

private:
    void part_changed();
    void update_preview();

    const MissionDocument& doc_;
    std::string tag_;
    ScriptModel model_;
    int first_line_ = 1, last_line_ = 1;
    RenumberPlan plan_;
    QRadioButton* statements_ = nullptr;
    QRadioButton* objects_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* whole_part_ = nullptr;
    QRadioButton* some_lines_ = nullptr;
    QSpinBox* from_line_ = nullptr;
    QSpinBox* to_line_ = nullptr;
    QSpinBox* start_ = nullptr;
    QSpinBox* step_ = nullptr;
    QCheckBox* leave_unknown_ = nullptr;
    QLabel* summary_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

struct RenumberChoice {
    RenumberPart part;
    RenumberPlan plan;
};

// The dialog, modal. On OK, the renumbering the user chose, ready to apply to
// the document as it stands; nothing after Cancel.
std::optional<RenumberChoice> ask_renumber_level(QWidget* parent, const MissionDocument& doc, const std::string& tag);

} // namespace morvex
