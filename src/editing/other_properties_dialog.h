#pragma once

#include <string>

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace morvex {

// What the Properties dialog of an object of another kind (a door, a phone, a
// ped, ...) shows: such a line has no fields the editor knows how to fill in,
// so the dialog shows the line as it stands and offers the script view to edit it.
struct OtherPropertiesFields {
    QString name;     // "DOOR 2": the keyword and the index within it
    int line = 0;     // its line in the file
    int x = 0, y = 0; // its block
    std::string text; // the line's bytes
};

// The Properties dialog of an object of another kind: its name and block, its
// line read-only, and "Edit in Script", which closes the dialog with
// Accepted so that the caller opens the line for editing in the script view.
// Close (or Escape) rejects. The dialog changes nothing.
class OtherPropertiesDialog : public QDialog {
public:
    explicit OtherPropertiesDialog(const OtherPropertiesFields& fields, QWidget* parent = nullptr);

    QLineEdit* line_box() const { return line_box_; }
    QPushButton* edit_button() const { return edit_; }

private:
    QLineEdit* line_box_ = nullptr;
    QPushButton* edit_ = nullptr;
};

// Opens the dialog (modal); true when the user asked to edit the line.
bool view_other_prop(QWidget* parent, const OtherPropertiesFields& fields);

} // namespace morvex
