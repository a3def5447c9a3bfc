#pragma once

#include <chrono>
#include <optional>

#include <QDialog>
#include <QString>

#include "delayed_status.h"
#include "document_session.h"
#include "kill_frenzy.h"
#include "level.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvex {

class Prompts;

// The four-step Kill Frenzy wizard (modeless). Finish writes the kill frenzy
// into the session's level as one step; the map hears of the new objects from
// the session.
class KillFrenzyWizard : public QDialog {
    Q_OBJECT
public:
    KillFrenzyWizard(QWidget* parent, DocumentSession& session, QString install_dir, Prompts& prompts);

    int step() const { return step_; }
    const KillFrenzyRequest& request() const { return request_; }
    // The item whose value the value box shows in steps 3 and 4.
    std::optional<int> selected_item() const { return selected_item_; }
    // False while the value box is marked: its text is no whole number in the
    // range of the item's field. A lone "-" is not marked, but like marked text
    // it is not stored, and Next, Back, Finish and another list item wait for a
    // number the field can hold.
    bool value_box_valid() const { return value_box_valid_; }

    // Esc: the same as Cancel.
    void reject() override;

    // How long Finish works before it shows the status window (a frame).
    void set_status_delay(std::chrono::milliseconds delay) { status_delay_ = delay; }

signals:
    // Emitted each time the status window was updated during Finish, once
    // the run has taken long enough to show it.
    void statusUpdated();
    // Emitted when the wizard has closed, whichever way it ended.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_controls();
    void build_step_1();
    void build_step_2();
    void build_step_3();
    void build_step_4();
    void lay_out(int step);
    void set_step_texts(int step);
    void fill_list(const QStringList& items, const QList<int>& values = {});

    void next_clicked();
    void back_clicked();
    void cancel_clicked();
    void finish_wizard();
    void list_clicked();
    void value_box_changed(const QString& text);
    void store_value_box();
    // True unless steps 3 and 4 show text in the value box that its item's
    // field does not hold (not a whole number in range, or a lone "-").
    bool value_box_holds_value();
    // Tells the user why the wizard cannot go on while the value box holds text
    // its field cannot take; true when it refused.
    bool refuse_unstored_value();
    void show_style_picture(bool tank);

    DocumentSession& session_;
    QString install_dir_;
    Prompts& prompts_;

    int step_ = 1;
    std::optional<int> selected_item_;
    bool value_box_valid_ = true;
    bool closing_ = false;
    std::chrono::milliseconds status_delay_ = one_frame;
    KillFrenzyRequest request_;

    QLabel* heading_ = nullptr;
    QLabel* step_label_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* style_picture_ = nullptr;
    QLabel* side_picture_ = nullptr;
    QComboBox* item_list_ = nullptr;
    QGroupBox* description_frame_ = nullptr;
    QGroupBox* coordinates_frame_ = nullptr;
    QLineEdit* value_box_ = nullptr;
    QLineEdit* x_box_ = nullptr;
    QLineEdit* y_box_ = nullptr;
    QLineEdit* z_box_ = nullptr;
    QFrame* rule_ = nullptr;
    QPushButton* next_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* back_button_ = nullptr;
};

} // namespace morvex
