#include "properties_dialog.h"
#include "script_format.h"
#include "latin1.h"
#include "window_units.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>

namespace morvex {

namespace {

// The dialog is laid out in twips at a fixed 15 twips per pixel.

QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

template <typename W>
W* placed(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* box = placed<QGroupBox>(parent, name, geometry);
    box->setTitle(QString::fromLatin1(caption));
    return box;
}

QLabel* label(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* text = placed<QLabel>(parent, name, geometry);
    text->setText(QString::fromLatin1(caption));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return text;
}

// The Class box. When focus leaves an editable QComboBox whose text names one
// of its items, Qt makes that item current and reports it as activated, as if
// it had been chosen from the list; here only a choice in the list counts, so
// the box says when such a report comes from focus leaving it.
class ClassBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool losing_focus() const { return losing_focus_; }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        const QScopedValueRollback<bool> leaving(losing_focus_, true);
        QComboBox::focusOutEvent(event);
    }

private:
    bool losing_focus_ = false;
};

// The open list is as wide as its longest name needs, even where that is wider
// than the closed box.
void fit_list_to_names(QComboBox& box) {
    QAbstractItemView* list = box.view();
    const int scroll_bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(list->sizeHintForColumn(0) + scroll_bar + 2 * list->frameWidth());
}

} // namespace

PropertiesDialog::PropertiesDialog(const PropertiesFields& fields, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);
    // A sizable window without layouts: the controls keep their places.
    resize(px(4935), px(2880));
    move(px(1680), px(2355));
    build_controls();
    fill(fields);
}

void PropertiesDialog::build_controls() {
    auto* coordinates = frame(this, "Frame1", "Co-ordinates", twips_rect(120, 120, 2895, 975));
    label(coordinates, "Label1", "X Co-ord", twips_rect(120, 240, 855, 255));
    label(coordinates, "Label2", "Y Co-ord", twips_rect(1080, 240, 855, 255));
    label(coordinates, "Label3", "Z Co-ord", twips_rect(2040, 240, 735, 255));
    x_box_ = placed<QLineEdit>(coordinates, "Text2", twips_rect(240, 600, 495, 315));
    y_box_ = placed<QLineEdit>(coordinates, "Text3", twips_rect(1200, 600, 495, 315));
    z_box_ = placed<QLineEdit>(coordinates, "Text4", twips_rect(2160, 600, 495, 315));

    auto* type = frame(this, "Frame2", "Type", twips_rect(3240, 120, 1575, 975));
    label(type, "Label7", "", twips_rect(120, 240, 1335, 495));

    auto* class_frame = frame(this, "Frame3", "Class", twips_rect(120, 1320, 1935, 855));
    auto* class_box = placed<ClassBox>(class_frame, "Combo1", twips_rect(120, 360, 1695, 330));
    class_box_ = class_box;
    class_box_->setEditable(true);
    // Typed text stays text: it neither adds an item nor completes to one.
    class_box_->setInsertPolicy(QComboBox::NoInsert);
    class_box_->setCompleter(nullptr);

    auto* amount = frame(this, "Frame4", "Angle/Amount", twips_rect(2280, 1320, 1575, 855));
    amount_box_ = placed<QLineEdit>(amount, "Text1", twips_rect(240, 360, 1095, 315));

    auto* ok = placed<QPushButton>(this, "Command1", twips_rect(2160, 2400, 1215, 375));
    ok->setText(QStringLiteral("OK"));
    cancel_ = placed<QPushButton>(this, "Command2", twips_rect(3600, 2400, 1215, 375));
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    apply_box_rule(x_box_, coordinate_limit);
    apply_box_rule(y_box_, coordinate_limit);
    apply_box_rule(z_box_, z_limit);
    apply_box_rule(amount_box_, std::nullopt);
    // A choice from the list: a click or Enter in the open list, or an arrow key.
    connect(class_box_, &QComboBox::activated, this, [this, class_box](int index) {
        if (class_box->losing_focus()) return;
        chosen_item_ = index;
        props_changed_ = true;
    });
    // A long name is shown from its start, not scrolled to its end.
    connect(class_box_, &QComboBox::currentIndexChanged, this,
            [this] { class_box_->lineEdit()->setCursorPosition(0); });
    // Typing in the Class box leaves no list item chosen; OK then writes the text.
    connect(class_box_->lineEdit(), &QLineEdit::textEdited, this, [this] { chosen_item_.reset(); });
    // The line edit takes Enter for itself; in this dialog Enter always means Cancel.
    class_box_->installEventFilter(this);
    class_box_->lineEdit()->installEventFilter(this);
}

void PropertiesDialog::fill(const PropertiesFields& fields) {
    filling_ = true;
    findChild<QLabel*>(QStringLiteral("Label7"))->setText(shown(fields.type_text));
    x_box_->setText(shown(fields.x));
    y_box_->setText(shown(fields.y));
    z_box_->setText(shown(fields.z));
    amount_box_->setText(shown(fields.rest_field));
    // A line without " (" before its co-ordinates or without ")" after them
    // cannot take new ones: OK keeps them as they are, so the boxes only show
    // them and say why, instead of taking typing that OK would drop.
    if (const CoordinateField field = coordinate_field(fields.edited_line_head); field != CoordinateField::rewritable) {
        const bool no_open = field == CoordinateField::no_open;
        const QString why = QStringLiteral("The co-ordinates of this line cannot be rewritten, because the line has %1.")
                                .arg(no_open ? QStringLiteral("no \" (\" in front of them")
                                             : QStringLiteral("no \")\" after them"));
        for (QLineEdit* box : {x_box_, y_box_, z_box_}) {
            box->setEnabled(false);
            box->setToolTip(why);
        }
        x_box_->parentWidget()->setToolTip(why);
    }
    for (const ClassList::Item& item : fields.class_list.items)
        class_box_->addItem(shown(item.text), QByteArray::fromStdString(item.value));
    chosen_item_ = fields.class_list.selected;
    class_box_->setCurrentIndex(chosen_item_.value_or(-1));
    class_box_->setEditText(shown(fields.class_list.box_text));
    class_box_->lineEdit()->setCursorPosition(0);
    fit_list_to_names(*class_box_);
    filling_ = false;
}

void PropertiesDialog::apply_box_rule(QLineEdit* box, std::optional<long long> limit) {
    connect(box, &QLineEdit::textChanged, this, [this, box, limit](const QString& text) {
        if (filling_) return;
        props_changed_ = true;
        // The normal form is its own normal form, so the change this makes ends here.
        const QString normal = shown(normalise_box(bytes_of(text), limit));
        if (normal != text) box->setText(normal);
    });
}

PropertiesEdit PropertiesDialog::edited() const {
    PropertiesEdit edit;
    edit.x = bytes_of(x_box_->text());
    edit.y = bytes_of(y_box_->text());
    edit.z = bytes_of(z_box_->text());
    edit.amount = bytes_of(amount_box_->text());
    edit.class_text = bytes_of(class_box_->currentText());
    edit.selected_item = chosen_item_;
    edit.props_changed = props_changed_;
    return edit;
}

void PropertiesDialog::keyPressEvent(QKeyEvent* event) {
    // No button answers Escape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cancel_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<std::pair<double, double>> view_prop(QWidget* parent, DocumentSession& session, int index,
                                                   ObjectKind kind) {
    auto fields = read_properties(session.document(), session.level(), index, kind);
    if (!fields) return std::nullopt;
    PropertiesDialog dialog(*fields, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const std::optional<StepObject> object = session.object_at(kind, index);
    EditStep step(session, step_kind_name(kind) + QStringLiteral(" Properties"), object);
    step.set_after(object);
    const auto block = apply_properties(step.document(), *fields, dialog.edited());
    if (block) step.object_moved(kind, index);
    step.commit();
    return block;
}

} // namespace morvex
