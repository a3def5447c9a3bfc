#pragma once

#include <optional>
#include <utility>

#include <QDialog>

#include "document_session.h"
#include "level.h"
#include "properties_model.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace morvex {

// Opens the Properties dialog (modal) for object `index` of `kind` of the
// session's level. OK writes the rebuilt line as one step; returns the block
// (x, y) the object then stands on.
std::optional<std::pair<double, double>> view_prop(QWidget* parent, DocumentSession& session, int index,
                                                   ObjectKind kind);

// The Properties dialog (`Form2`): shows one object's fields and hands back what
// the user left in its boxes. OK accepts, Cancel rejects; the caller applies.
class PropertiesDialog : public QDialog {
public:
    explicit PropertiesDialog(const PropertiesFields& fields, QWidget* parent = nullptr);

    PropertiesEdit edited() const;
    bool props_changed() const { return props_changed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void fill(const PropertiesFields& fields);
    void apply_box_rule(QLineEdit* box, std::optional<long long> limit);

    QLineEdit* x_box_ = nullptr;      // Text2
    QLineEdit* y_box_ = nullptr;      // Text3
    QLineEdit* z_box_ = nullptr;      // Text4
    QLineEdit* amount_box_ = nullptr; // Text1
    QComboBox* class_box_ = nullptr;  // Combo1
    QPushButton* cancel_ = nullptr;   // Command2
    std::optional<int> chosen_item_;
    bool props_changed_ = false;
    bool filling_ = false;
};

} // namespace morvex
