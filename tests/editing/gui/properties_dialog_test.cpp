/*
 * Works the properties dialog mostly through key presses and mouse clicks, and checks the script
 * line that comes out of it. Most tests parse a line, show the dialog on it through OpenDialog,
 * and after OK join the dialog's edit with the line's fields again, so that whole lines are
 * compared. The tests at the end go through view_prop and a session instead, to see the document
 * and its history change. Controls are found by object name: Text2, Text3 and Text4 hold X, Y and
 * Z, Text1 the angle or amount, Combo1 the class, and Command1 and Command2 are OK and Cancel.
 */
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QUndoStack>

#include "properties_dialog.h"
#include "test_files.h"

namespace morvex {
namespace {

// A line that cannot be parsed fails the test here, and the default fields let the test carry on
// without reading an empty optional.
PropertiesFields fields_of(const std::string& line, ObjectKind kind) {
    auto fields = read_properties_line(line, kind);
    EXPECT_TRUE(fields);
    return fields.value_or(PropertiesFields{});
}

// Owns a dialog that is shown rather than executed, so the test's own code keeps running while it
// is open. The constructor waits until the window is exposed, because clicks and focus need
// controls that are laid out and on screen.
struct OpenDialog {
    std::unique_ptr<PropertiesDialog> dialog;

    OpenDialog(const std::string& line, ObjectKind kind)
        : dialog(std::make_unique<PropertiesDialog>(fields_of(line, kind))) {
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <typename W>
    W* child(const char* name) const {
        // Matches both the object name and the widget type, so a control that was renamed or
        // became another kind of widget is reported by its name.
        auto* found = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* class_box() const { return child<QComboBox>("Combo1"); }
    // Clears the box with a key press before typing, so the box's rule for empty text gets to act
    // on its own: with nothing typed afterwards, Text1 ends up showing "0".
    void retype(const char* name, const QString& text) const {
        QLineEdit* edit = box(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

// Turns twips into pixels at 15 to the pixel, which is 1440 twips to the inch at 96 dots per inch.
// The measures passed in are multiples of 15, so the integer division loses nothing: 2895 by 975
// becomes 193 by 65.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

TEST(PropertiesDialog, HasTheControlsWhereTheyBelong) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    PropertiesDialog& d = *open.dialog;
    EXPECT_EQ(d.objectName(), "Form2");
    EXPECT_EQ(d.windowTitle(), "Properties");
    EXPECT_EQ(d.size(), QSize(329, 192));
    EXPECT_TRUE(d.isModal());
    // With both hints off, the title bar is not asked for a close button or a system menu.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);

    struct Placed {
        const char* name;
        const char* parent;
        const char* caption;
        // Relative to the parent named beside it, as QWidget::geometry gives it, so controls in
        // different frames can have the same left and top.
        QRect geometry;
    };
    const Placed controls[] = {
        {"Frame1", "Form2", "Co-ordinates", twips(120, 120, 2895, 975)},
        {"Label1", "Frame1", "X Co-ord", twips(120, 240, 855, 255)},
        {"Label2", "Frame1", "Y Co-ord", twips(1080, 240, 855, 255)},
        {"Label3", "Frame1", "Z Co-ord", twips(2040, 240, 735, 255)},
        {"Text2", "Frame1", "5", twips(240, 600, 495, 315)},
        {"Text3", "Frame1", "6", twips(1200, 600, 495, 315)},
        {"Text4", "Frame1", "2", twips(2160, 600, 495, 315)},
        {"Frame2", "Form2", "Type", twips(3240, 120, 1575, 975)},
        {"Label7", "Frame2", "Car", twips(120, 240, 1335, 495)},
        {"Frame3", "Form2", "Class", twips(120, 1320, 1935, 855)},
        {"Combo1", "Frame3", "Penetrator", twips(120, 360, 1695, 330)},
        {"Frame4", "Form2", "Angle/Amount", twips(2280, 1320, 1575, 855)},
        {"Text1", "Frame4", "90", twips(240, 360, 1095, 315)},
        {"Command1", "Form2", "OK", twips(2160, 2400, 1215, 375)},
        {"Command2", "Form2", "Cancel", twips(3600, 2400, 1215, 375)},
    };
    for (const Placed& c : controls) {
        auto* widget = d.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        // The kinds of widget tested for exclude one another, so at most one of these casts
        // succeeds and supplies the text that the control shows.
        QString caption;
        if (auto* group = qobject_cast<QGroupBox*>(widget)) caption = group->title();
        if (auto* text = qobject_cast<QLabel*>(widget)) caption = text->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) caption = edit->text();
        if (auto* button = qobject_cast<QPushButton*>(widget)) caption = button->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget)) caption = combo->currentText();
        EXPECT_EQ(caption, c.caption) << c.name;
    }
    EXPECT_TRUE(open.class_box()->isEditable());
    EXPECT_EQ(open.class_box()->count(), 38);
    // Each item carries its code as data beside the name it shows; row 15 is Taxi, code 22.
    EXPECT_EQ(open.class_box()->itemData(15).toByteArray(), "22");
    // Cancel, not OK, is the default button, and that is what makes Enter discard the edits.
    EXPECT_TRUE(open.child<QPushButton>("Command2")->isDefault());
    EXPECT_FALSE(open.child<QPushButton>("Command1")->isDefault());
}

TEST(PropertiesDialog, ShowsAPlayersOwnClassField) {
    OpenDialog open("3 (10,20,4) PLAYER 0 256", ObjectKind::player);
    EXPECT_EQ(open.child<QLabel>("Label7")->text(), "Player");
    // A player has no catalogue of classes, so the list holds nothing but the field from its line.
    ASSERT_EQ(open.class_box()->count(), 1);
    EXPECT_EQ(open.class_box()->currentText(), "0");
    EXPECT_EQ(open.box("Text1")->text(), "256");
    // Filling the boxes when the dialog is made must not count as a change, or a plain OK would
    // rewrite the line.
    EXPECT_FALSE(open.dialog->props_changed());
}

class EnterKeyTest : public testing::TestWithParam<const char*> {};

TEST_P(EnterKeyTest, PressesCancel) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    QWidget* focus = open.dialog->findChild<QWidget*>(QString::fromLatin1(GetParam()));
    ASSERT_NE(focus, nullptr);
    // In an editable combo box the keyboard goes to the inner line edit, so the key is sent there,
    // as it would be for a user.
    if (auto* combo = qobject_cast<QComboBox*>(focus)) focus = combo->lineEdit();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_FALSE(open.dialog->isVisible());
    EXPECT_EQ(open.dialog->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(FromEachBox, EnterKeyTest,
                         testing::Values("Text1", "Text2", "Text3", "Text4", "Combo1"));

// A plain QDialog rejects itself on Escape, so this dialog has to swallow the key. It is sent both
// to a box, from where it could travel up to the dialog, and to the dialog directly.
TEST(PropertiesDialog, IgnoresEscape) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    open.box("Text2")->setFocus();
    QTest::keyClick(open.box("Text2"), Qt::Key_Escape);
    QTest::keyClick(open.dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(open.dialog->isVisible());
}

TEST(PropertiesDialog, ChoosingAClassItemThenOkWritesItsCode) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    QComboBox* combo = open.class_box();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The popup is a window of its own and needs its own wait before it can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex taxi = list->model()->index(15, 0);
    // Row 15 may lie outside the visible part of the list; without scrolling, the click could land
    // outside the viewport and choose nothing.
    list->scrollTo(taxi);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(taxi).center());
    EXPECT_EQ(combo->currentText(), "Taxi");
    EXPECT_TRUE(open.dialog->props_changed());

    QTest::mouseClick(open.child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(open.dialog->result(), QDialog::Accepted);
    PropertiesFields fields = fields_of("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    // The item's code is written, not its name or row: Penetrator's 14 becomes Taxi's 22, and the
    // other fields stay as they were.
    EXPECT_EQ(rebuilt_line(fields, open.dialog->edited()), "12 1 (5,6,2) PARKED 22 90");
}

TEST(PropertiesDialog, ArrowKeysInTheClassBoxChooseAnItem) {
    OpenDialog open("12 1 (5,6,2) POWERUP 13 20", ObjectKind::powerup);
    open.class_box()->lineEdit()->setFocus();
    // Down steps from Extra Life, code 13, to the item after it. Unlike typing, this counts as
    // choosing from the list.
    QTest::keyClick(open.class_box()->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(open.class_box()->currentText(), "Info Sign");
    EXPECT_TRUE(open.dialog->props_changed());
    // This is the row in the list, counted from 0, and not the powerup's code.
    EXPECT_EQ(open.dialog->edited().selected_item, 10);
}

TEST(PropertiesDialog, CodeMissingFromTheCatalogueSurvivesOk) {
    OpenDialog open("4 1 (1,2,4) PARKED 7 0", ObjectKind::parked_car);
    // Code 7 has no item to select, so it lives only in the box's text. The edit of X below makes
    // OK rewrite the line, which must then take the class from that text and not from a row.
    EXPECT_EQ(open.class_box()->currentIndex(), -1);
    EXPECT_EQ(open.class_box()->currentText(), "7");
    open.retype("Text2", "3");
    QTest::mouseClick(open.child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(open.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(rebuilt_line(fields_of("4 1 (1,2,4) PARKED 7 0", ObjectKind::parked_car), open.dialog->edited()),
              "4 1 (3,2,4) PARKED 7 0");
}

TEST(PropertiesDialog, TypingInTheClassBoxIsNoChange) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    open.class_box()->lineEdit()->setFocus();
    QTest::keyClicks(open.class_box()->lineEdit(), "x");
    EXPECT_FALSE(open.dialog->props_changed());
    // With no item chosen the optional is empty, so the Penetrator row selected at the start is
    // not reported as a choice either.
    EXPECT_FALSE(open.dialog->edited().selected_item);
}

// Focus leaving the Class box is no choice from its list, whatever its text
// names: only the X edit, where there is one, changes the line, and the box's
// text is then written as typed, in any letter case.
struct FocusCase {
    const char* line;
    ObjectKind kind;
    const char* typed; // replaces the Class box's text; nullptr: only click into it
    bool edit_x;       // then X becomes 9
    const char* after_ok; // nullptr: OK leaves the line alone
};

// The typed text may be null, and a null character pointer must not be streamed, so it is joined
// into a string only when there is one.
void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.line << (c.typed ? std::string(", typed ") + c.typed : std::string()) << (c.edit_x ? ", X edited" : "");
}

class ClassBoxFocusTest : public testing::TestWithParam<FocusCase> {};

// Goes through the boxes as a user would: a click into the class box, perhaps some typing, perhaps
// an edit of X, then OK. Each click moves the focus on, which is the moment when an editable combo
// box could match its text to an item.
TEST_P(ClassBoxFocusTest, LeavingTheBoxChoosesNothing) {
    const FocusCase& c = GetParam();
    OpenDialog open(c.line, c.kind);
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(open.dialog.get()));
    QLineEdit* class_text = open.class_box()->lineEdit();
    QTest::mouseClick(class_text, Qt::LeftButton);
    ASSERT_TRUE(open.class_box()->hasFocus());
    if (c.typed) {
        class_text->selectAll();
        QTest::keyClicks(class_text, QString::fromLatin1(c.typed));
    }
    if (c.edit_x) {
        QTest::mouseClick(open.box("Text2"), Qt::LeftButton);
        ASSERT_TRUE(open.box("Text2")->hasFocus());
        open.box("Text2")->selectAll();
        QTest::keyClicks(open.box("Text2"), "9");
    }
    // Clicking OK takes the focus from the box.
    QTest::mouseClick(open.child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(open.dialog->result(), QDialog::Accepted);
    const PropertiesEdit edit = open.dialog->edited();
    // OK accepts the dialog in every case; whether the line is to be rewritten is told by this
    // flag alone.
    EXPECT_EQ(edit.props_changed, c.after_ok != nullptr);
    if (c.after_ok) {
        EXPECT_EQ(rebuilt_line(fields_of(c.line, c.kind), edit), c.after_ok);
    }
}

// Typing "Taxi" alone leaves the line untouched. With X edited as well, the word itself is written
// in place of 14, where choosing Taxi from the list would have written 22.
INSTANTIATE_TEST_SUITE_P(
    PlayersTriggersCarsPowerups, ClassBoxFocusTest,
    testing::Values(FocusCase{"3 (10,20,4) PLAYER 0 256", ObjectKind::player, nullptr, false, nullptr},
                    FocusCase{"7 (1,2,3) TRIGGER 5 0", ObjectKind::trigger, nullptr, false, nullptr},
                    FocusCase{"12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car, nullptr, false, nullptr},
                    FocusCase{"12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car, "Taxi", false, nullptr},
                    FocusCase{"12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car, "taxi", false, nullptr},
                    FocusCase{"2 1 (5,6,2) POWERUP 13 20", ObjectKind::powerup, "Info Sign", false, nullptr},
                    FocusCase{"12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car, "Taxi", true, "12 1 (9,6,2) PARKED Taxi 90"},
                    FocusCase{"12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car, "taxi", true, "12 1 (9,6,2) PARKED taxi 90"},
                    FocusCase{"3 (10,20,4) PLAYER 0 256", ObjectKind::player, nullptr, true, "3 (9,20,4) PLAYER 0 256"}));

// Long names: the closed box shows a name from its start, and the open list is
// wide enough for every name.
TEST(PropertiesDialog, ShowsLongClassNamesWhole) {
    OpenDialog open("2 1 (5,6,2) POWERUP 15 20", ObjectKind::powerup);
    QComboBox* combo = open.class_box();
    EXPECT_EQ(combo->currentText(), "Extra Life (Audio Diff)");
    // A line edit scrolls to keep its cursor in view, so a cursor at 0 is what shows a long name
    // from its first letter. The same is checked again after a choice from the list.
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);

    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    for (int row = 0; row < combo->count(); ++row) {
        const QModelIndex item = list->model()->index(row, 0);
        // Compares the width that each row asks for with the width the open list gives it, so a
        // name too long for the closed box can still be read whole.
        EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(item).width()) << combo->itemText(row).toStdString();
    }
    const QModelIndex jail = list->model()->index(combo->findText("Get Outta Jail Card"), 0);
    list->scrollTo(jail);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(jail).center());
    EXPECT_EQ(combo->currentText(), "Get Outta Jail Card");
    EXPECT_TRUE(open.dialog->props_changed());
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
}

// A box, the keys typed into it once it is emptied, and the text it must show afterwards.
struct TypedCase {
    const char* box;
    const char* typed;
    const char* shown;
};

class TypedBoxTest : public testing::TestWithParam<TypedCase> {};

// The box is read straight after the typing, before any OK, so its rule must act while the user
// types.
TEST_P(TypedBoxTest, HoldsItsRule) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 20 30", ObjectKind::parked_car);
    open.retype(GetParam().box, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(open.box(GetParam().box)->text(), GetParam().shown);
    EXPECT_TRUE(open.dialog->props_changed());
}

// Values above a box's limit are pulled down to it, 300 to 255 for X and 9 to 8 for Z. The point
// in "12.5" is not taken, which leaves 125, and an emptied Text1 falls back to 0.
INSTANTIATE_TEST_SUITE_P(Typing, TypedBoxTest,
                         testing::Values(TypedCase{"Text2", "300", "255"}, TypedCase{"Text4", "9", "8"},
                                         TypedCase{"Text3", "12.5", "125"}, TypedCase{"Text1", "", "0"},
                                         TypedCase{"Text1", "77", "77"}));

// OK cannot write co-ordinates into a line with no " (" before them or no ")"
// after them; the boxes show them greyed with the reason instead of taking
// typing that OK would drop. The class and Angle/Amount stay editable.
TEST(PropertiesDialog, CoordinatesALineCannotTakeAreShownOnly) {
    struct Case {
        std::string line;
        QString why; // empty where the boxes take typing
    };
    // The first line does have a bracket, but no blank before it, and it is the pair of blank and
    // bracket that is needed. The third is the sound line for comparison, with its boxes open to
    // typing.
    const std::vector<Case> cases = {
        {"5(10,10,4) PARKED 0 0", QStringLiteral("because the line has no \" (\" in front of them.")},
        {"6 1 (20,20,4 PARKED 0 0", QStringLiteral("because the line has no \")\" after them.")},
        {"7 1 (20,20,4) PARKED 0 0", QString()}};
    for (const auto& [line, why] : cases) {
        OpenDialog open(line, ObjectKind::parked_car);
        for (const char* name : {"Text2", "Text3", "Text4"}) {
            EXPECT_EQ(open.box(name)->isEnabled(), why.isEmpty()) << line << " " << name;
            // Each string ends with an empty one, so for the sound line this check holds whatever
            // the tip says; the next one makes sure that its tip is empty.
            EXPECT_EQ(open.box(name)->toolTip().endsWith(why), true) << line << " " << name;
            EXPECT_EQ(open.box(name)->toolTip().isEmpty(), why.isEmpty()) << line << " " << name;
        }
        EXPECT_TRUE(open.box("Text1")->isEnabled()) << line;
        EXPECT_TRUE(open.class_box()->isEnabled()) << line;
    }
}

TEST(PropertiesDialog, PastedNegativeValueIsKept) {
    OpenDialog open("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    // Setting the text puts the value in as one change, as a paste does, and not key by key. The
    // minus is kept, and the value is not pulled up to 0.
    open.box("Text3")->setText("-5");
    EXPECT_EQ(open.box("Text3")->text(), "-5");
    open.box("Text1")->clear();
    EXPECT_EQ(open.box("Text1")->text(), "0");
}

// Runs view_prop and, once its dialog is up, lets `act` work on it.
std::optional<std::pair<double, double>> run_view_prop(DocumentSession& session,
                                                       std::function<void(PropertiesDialog&)> act) {
    // Has to be queued before view_prop is called, since that call returns only when the modal
    // dialog is closed. The timer fires inside the dialog's own event loop, where the dialog can
    // be found as the active modal widget. The callback is captured by copy.
    QTimer::singleShot(0, [act] {
        auto* dialog = dynamic_cast<PropertiesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    return view_prop(nullptr, session, 1, ObjectKind::player);
}

// A saved one-player level in a session.
struct PlayerLevel {
    // Declared before the session, so the folder is made first and removed last.
    test::TempDir dir;
    DocumentSession session;
    const MissionDocument& doc = session.document();
    PlayerLevel() {
        const std::string path = dir.file("player.ini");
        test::write_bytes(path, "[1]\r\n3 (10,20,4) PLAYER 0 256\r\n-1\r\n");
        EXPECT_TRUE(session.read_file(path).ok());
        session.load_level("[1]");
    }
};

// Either button closes the dialog, and that is what lets the waiting view_prop return to the test.
void click(PropertiesDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

TEST(ViewProp, OkAfterAChangeRewritesTheLineAndMovesTheIcon) {
    PlayerLevel player;
    auto block = run_view_prop(player.session, [](PropertiesDialog& d) {
        auto* x = d.findChild<QLineEdit*>("Text2");
        x->selectAll();
        QTest::keyClicks(x, "11");
        click(d, "Command1");
    });
    EXPECT_EQ(player.doc.line(2), "3 (11,20,4) PLAYER 0 256");
    EXPECT_TRUE(player.session.modified());
    // The rewritten line is a single step, so one undo would take back the whole of OK.
    EXPECT_EQ(player.session.history()->count(), 1);
    // The result is the new X and Y of the object, with Y taken over unchanged; it is empty when
    // the line was not rewritten.
    EXPECT_EQ(block, std::make_pair(11.0, 20.0));
}

TEST(ViewProp, OkWithoutAChangeAndCancelTouchNothing) {
    for (const char* button : {"Command1", "Command2"}) {
        PlayerLevel player;
        auto block = run_view_prop(player.session, [button](PropertiesDialog& d) {
            // Only the Cancel round edits X first, to show that a pending edit is dropped. The OK
            // round leaves the boxes alone, to show that OK by itself makes no change.
            if (std::string(button) == "Command2") d.findChild<QLineEdit*>("Text2")->setText("99");
            click(d, button);
        });
        EXPECT_FALSE(block) << button;
        EXPECT_EQ(player.doc.line(2), "3 (10,20,4) PLAYER 0 256") << button;
        EXPECT_FALSE(player.session.modified()) << button;
    }
}

} // namespace
} // namespace morvex
