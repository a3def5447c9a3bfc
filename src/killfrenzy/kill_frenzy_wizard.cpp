#include "kill_frenzy_wizard.h"
#include "latin1.h"
#include "twips_layout.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "delayed_status.h"
#include "prompts.h"

// The side picture is built into the wizard's library; a static library's
// resources must be registered by hand.
static void register_wizard_pictures() { Q_INIT_RESOURCE(kill_frenzy); }

namespace morvex {

namespace {

// The window's own font (the application's Arial) at another size.
QFont sized(QFont font, double points, bool bold) {
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The heading in 18-point bold is wider than its box: it may grow up to the
// form's right margin rather than lose its last word. Where the font is wider
// than Arial even that room may not hold it, and the heading is set smaller
// until it fits.
void fit_heading(QLabel& heading, int right_limit) {
    const int room = right_limit - heading.x();
    QFont font = heading.font();
    const auto needed = [&] { return QFontMetrics(font).horizontalAdvance(heading.text()) + 2; };
    constexpr double smallest = 6;
    while (needed() > room && font.pointSizeF() > smallest) font.setPointSizeF(font.pointSizeF() - 0.25);
    heading.setFont(font);
    heading.resize(std::min(std::max(needed(), heading.width()), room), heading.height());
}

const QStringList style_items = {"Machine Gun", "Rocket Launcher", "Flame Thrower", "Tank!"};
const QList<int> style_codes = {2, 3, 4, 37};
const QStringList message_items = {"Frenzy Start Message", "Frenzy Brief", "Finished Message",
                                   "Failed Message"};
const QStringList score_items = {"Score Required", "Reward Score", "Time Limit"};

// The request field that list item `item` of step 3 or 4 edits, with its range.
struct Field {
    std::int16_t* small = nullptr;
    std::int32_t* large = nullptr;
    long long lowest() const { return small ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min(); }
    long long highest() const { return small ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max(); }
    long long value() const { return small ? *small : *large; }
    void set(long long v) {
        if (small) *small = static_cast<std::int16_t>(v);
        else *large = static_cast<std::int32_t>(v);
    }
};

Field field_of(KillFrenzyRequest& r, int step, int item) {
    if (step == 3) {
        std::int16_t* fields[] = {&r.frenzy_message, &r.frenzy_brief, &r.finished_frenzy, &r.failed_message};
        return {fields[item], nullptr};
    }
    if (item == 0) return {nullptr, &r.score_aim};
    if (item == 1) return {nullptr, &r.frenzy_score};
    return {&r.time_fin, nullptr};
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return widget;
}

QLineEdit* text_box(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* widget = new QLineEdit(text, parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* widget = new QPushButton(text, parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A picture box with a sunken border; an empty one still shows its frame.
QLabel* picture(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new QLabel(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    widget->setLineWidth(2);
    widget->setScaledContents(true);
    return widget;
}

} // namespace

// No system menu and so no close box: only Cancel and Finish end the wizard.
KillFrenzyWizard::KillFrenzyWizard(QWidget* parent, DocumentSession& session,
                                   QString install_dir, Prompts& prompts)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      session_(session), install_dir_(std::move(install_dir)), prompts_(prompts) {
    register_wizard_pictures();
    setObjectName("Form12");
    setModal(false);
    setFixedSize(px(7080), px(4875));
    build_controls();
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    build_step_1();
}

void KillFrenzyWizard::build_controls() {
    heading_ = label(this, "Label1", "Morvex2 Kill Frenzy Wizard", twips_rect(2160, 360, 3735, 495));
    heading_->setFont(sized(font(), 18, true));
    fit_heading(*heading_, px(7080) - px(120));
    step_label_ = label(this, "Label2", "Step 1", twips_rect(2160, 840, 1095, 375));
    step_label_->setFont(sized(font(), 9.75, true));
    instructions_ = label(this, "Label3", QString(), twips_rect(2520, 1440, 3975, 615));
    instructions_->setWordWrap(true);

    side_picture_ = picture(this, "Image2", twips_rect(240, 240, 1710, 3810));
    side_picture_->setPixmap(QPixmap(":/killfrenzy/side.bmp"));

    item_list_ = new QComboBox(this);
    item_list_->setObjectName("Combo1");
    item_list_->setEditable(false);
    item_list_->setGeometry(twips_rect(2520, 2280, 2415, 330));
    connect(item_list_, &QComboBox::currentIndexChanged, this, [this] { list_clicked(); });

    style_picture_ = picture(this, "Image1", twips_rect(5280, 2280, 855, 855));

    // The frames' captions sit on their border line, so the controls placed in
    // them clear the line.
    const QString frame_style =
        "QGroupBox { border: 1px solid palette(mid); border-radius: 0px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }";
    description_frame_ = new QGroupBox("Description", this);
    description_frame_->setStyleSheet(frame_style);
    description_frame_->setObjectName("Frame1");
    description_frame_->setGeometry(twips_rect(2520, 2760, 2415, 1215));
    description_ = label(description_frame_, "Label4", "Description", twips_rect(120, 240, 2175, 855));
    description_->setWordWrap(true);

    coordinates_frame_ = new QGroupBox("Co-ordinates", this);
    coordinates_frame_->setStyleSheet(frame_style);
    coordinates_frame_->setObjectName("Frame2");
    coordinates_frame_->setGeometry(twips_rect(2520, 2760, 2895, 975));
    label(coordinates_frame_, "Label5", "X Co-ord", twips_rect(120, 240, 855, 255));
    label(coordinates_frame_, "Label6", "Y Co-ord", twips_rect(1080, 240, 855, 255));
    label(coordinates_frame_, "Label7", "Z Co-ord", twips_rect(2040, 240, 735, 255));
    x_box_ = text_box(coordinates_frame_, "Text8", "0", twips_rect(240, 480, 495, 315));
    y_box_ = text_box(coordinates_frame_, "Text9", "0", twips_rect(1200, 480, 495, 315));
    z_box_ = text_box(coordinates_frame_, "Text10", "4", twips_rect(2160, 480, 495, 315));

    value_box_ = text_box(this, "Text1", QString(), twips_rect(2520, 2880, 1215, 315));
    value_box_->hide();
    connect(value_box_, &QLineEdit::textChanged, this, &KillFrenzyWizard::value_box_changed);

    rule_ = new QFrame(this);
    rule_->setObjectName("Line1");
    rule_->setFrameStyle(QFrame::HLine | QFrame::Plain);
    rule_->setLineWidth(1);
    rule_->setGeometry(px(120), px(4200), px(6960) - px(120) + 1, 1);

    back_button_ = button(this, "Command3", "< &Back", twips_rect(3240, 4440, 1095, 375));
    next_button_ = button(this, "Command1", "&Next >", twips_rect(4560, 4440, 1095, 375));
    cancel_button_ = button(this, "Command2", "Cancel", twips_rect(5880, 4440, 975, 375));
    next_button_->setDefault(true);
    connect(next_button_, &QPushButton::clicked, this, &KillFrenzyWizard::next_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &KillFrenzyWizard::cancel_clicked);
    connect(back_button_, &QPushButton::clicked, this, &KillFrenzyWizard::back_clicked);
}

// -- Steps ----------------------------------------------------------------------

void KillFrenzyWizard::set_step_texts(int step) {
    static const char* instructions[] = {
        "First, select what style of Kill Frenzy you wish to create:",
        "Now enter the co-ordinates that you want the Kill Frenzy to start at:",
        "Now enter the message codes for your Kill Frenzy:",
        "Finally, enter the required scores and time:",
    };
    step_ = step;
    setWindowTitle(QString("Kill Frenzy Wizard - Step %1 of 4").arg(step));
    instructions_->setText(instructions[step - 1]);
    step_label_->setText(QString("Step %1").arg(step));
    next_button_->setText(step == 4 ? "&Finish >" : "&Next >");
    back_button_->setVisible(step != 1);
    style_picture_->setVisible(step == 1);
    item_list_->setVisible(step != 2);
    description_frame_->setVisible(step == 1);
    coordinates_frame_->setVisible(step == 2);
    value_box_->setVisible(step >= 3);
}

// Empties the list, adds the items and selects the first, which runs the list's
// click handling once.
void KillFrenzyWizard::fill_list(const QStringList& items, const QList<int>& values) {
    {
        const QSignalBlocker quiet(item_list_);
        item_list_->clear();
        for (qsizetype i = 0; i < items.size(); ++i)
            item_list_->addItem(items[i], i < values.size() ? QVariant(values[i]) : QVariant());
        item_list_->setCurrentIndex(0);
    }
    list_clicked();
}

void KillFrenzyWizard::build_step_1() {
    set_step_texts(1);
    item_list_->move(px(2520), px(2280));
    fill_list(style_items, style_codes);
}

void KillFrenzyWizard::build_step_2() {
    set_step_texts(2);
    coordinates_frame_->move(px(2520), px(2280));
}

void KillFrenzyWizard::build_step_3() {
    set_step_texts(3);
    selected_item_.reset();
    fill_list(message_items);
}

void KillFrenzyWizard::build_step_4() {
    set_step_texts(4);
    selected_item_.reset();
    fill_list(score_items);
}

void KillFrenzyWizard::lay_out(int step) {
    hide();
    switch (step) {
    case 1: build_step_1(); break;
    case 2: build_step_2(); break;
    case 3: build_step_3(); break;
    default: build_step_4(); break;
    }
    show();
}

// -- Buttons --------------------------------------------------------------------

void KillFrenzyWizard::next_clicked() {
    if (refuse_unstored_value()) return;
    switch (step_) {
    case 1: {
        const int item = item_list_->currentIndex();
        request_.kf_type = item == 3 ? 2 : 1;
        request_.weapon = static_cast<std::uint8_t>(item_list_->itemData(item).toInt());
        lay_out(2);
        break;
    }
    case 2:
        request_.xyz = bytes_of("(" + x_box_->text() + "," + y_box_->text() + "," + z_box_->text() + ")");
        lay_out(3);
        break;
    case 3: lay_out(4); break;
    default: finish_wizard(); break;
    }
}

void KillFrenzyWizard::back_clicked() {
    if (refuse_unstored_value()) return;
    if (step_ > 1) lay_out(step_ - 1);
}

void KillFrenzyWizard::cancel_clicked() {
    closing_ = true;
    close();
}

void KillFrenzyWizard::reject() { cancel_clicked(); }

// The window system's close (Alt+F4) would end the wizard by a way it does not
// offer; only Cancel and Finish close it.
void KillFrenzyWizard::closeEvent(QCloseEvent* event) {
    if (!closing_ && event->spontaneous()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void KillFrenzyWizard::finish_wizard() {
    // A level the frenzy cannot go into is reported before anything is shown or
    // written; the wizard stays open on its last step so the user can correct the
    // time limit or cancel.
    if (auto refusal = kill_frenzy_refusal(session_.document(), session_.level(), request_)) {
        MessageRequest message;
        message.text = QString::fromStdString(*refusal);
        message.icon = MessageIcon::exclamation;
        prompts_.message(this, message);
        return;
    }
    hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KillFrenzyResult result;
    // The whole frenzy is one step of the history; a refusal leaves nothing.
    EditStep step(session_, QStringLiteral("Kill Frenzy"));
    {
        // The run moves the table in one go and runs no events meanwhile: no
        // other command, timer or close request can reach a half-moved
        // document. It is over long before a frame is drawn, so the status
        // window shows only when a run takes longer than that.
        DelayedStatus status(parentWidget(), status_delay_);
        FrenzyProgress progress;
        progress.stage = [this, &status](const std::string& caption) {
            status.set_status_text(QString::fromStdString(caption));
            if (status.window()) emit statusUpdated();
        };
        progress.moved = [this, &status](int done, int total, bool to_front) {
            status.set_progress(done, total);
            if (to_front) status.bring_to_front();
            if (status.window()) emit statusUpdated();
        };
        result = generate_kill_frenzy(step.document(), step.level(), request_, progress);
    }
    QApplication::restoreOverrideCursor();
    if (!result.ok()) {
        // Not reached: the same checks ran above. Kept so a refusal is never silent.
        MessageRequest message;
        message.text = QString::fromStdString(*result.refusal);
        message.icon = MessageIcon::exclamation;
        prompts_.message(this, message);
        show();
        return;
    }
    for (const ScannedObject& object : result.objects) step.object_added(object.kind, object.index);
    if (!result.objects.empty()) step.set_after(StepObject{result.objects.front().kind, result.objects.front().line});
    step.commit();
    closing_ = true;
    close();
}

// -- The list and the value box ---------------------------------------------------

void KillFrenzyWizard::show_style_picture(bool tank) {
    const QChar sep = QDir::separator();
    const QString path = install_dir_ + sep + "images" + sep + (tank ? "tank.bmp" : "powerup.bmp");
    QPixmap pixmap(path);
    if (pixmap.isNull()) style_picture_->clear();
    else style_picture_->setPixmap(pixmap);
    description_frame_->setTitle(tank ? "Tank" : "Powerup");
    description_->setText(tank ? "The player must finish the Kill Frenzy in a Tank, complete with rockets!"
                          : "A standard Powerup Kill Frenzy, will usually use a Machine Gun with a points reward.");
}

void KillFrenzyWizard::list_clicked() {
    const int item = item_list_->currentIndex();
    if (item < 0) return;
    if (step_ == 1) {
        show_style_picture(item == 3);
        return;
    }
    if (step_ < 3) return;
    if (selected_item_ && !value_box_holds_value()) {
        // The field still holds an earlier value than the box shows; moving on
        // would silently keep a number the user did not type. The list goes back
        // to the item being edited and the box keeps its text.
        {
            const QSignalBlocker quiet(item_list_);
            item_list_->setCurrentIndex(*selected_item_);
        }
        refuse_unstored_value();
        return;
    }
    if (selected_item_) store_value_box();
    selected_item_ = item;
    value_box_->setText(QString::number(field_of(request_, step_, item).value()));
    store_value_box(); // also clears a mark left by the item before
}

// Stores the box's text into the current item's field when it is a whole number
// in the field's range; otherwise the field keeps its last good value.
void KillFrenzyWizard::store_value_box() {
    if (step_ < 3 || !selected_item_) return;
    Field field = field_of(request_, step_, *selected_item_);
    const QString text = value_box_->text();
    auto value = parse_whole_number(bytes_of(text), field.lowest(), field.highest());
    if (value) field.set(*value);
    // A lone minus sign is the start of a negative number, not a mistake.
    value_box_valid_ = value.has_value() || text.trimmed() == "-";
    QPalette palette = value_box_->palette();
    palette.setColor(QPalette::Text, value_box_valid_ ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red));
    value_box_->setPalette(palette);
}

bool KillFrenzyWizard::value_box_holds_value() {
    if (step_ < 3 || !selected_item_) return true;
    const Field field = field_of(request_, step_, *selected_item_);
    return parse_whole_number(bytes_of(value_box_->text()), field.lowest(), field.highest()).has_value();
}

bool KillFrenzyWizard::refuse_unstored_value() {
    if (value_box_holds_value()) return false;
    const Field field = field_of(request_, step_, *selected_item_);
    MessageRequest message;
    message.text = QString("%1 must be a whole number from %2 to %3.")
                       .arg(item_list_->itemText(*selected_item_))
                       .arg(field.lowest())
                       .arg(field.highest());
    message.icon = MessageIcon::exclamation;
    prompts_.message(this, message);
    value_box_->setFocus();
    return true;
}

void KillFrenzyWizard::value_box_changed(const QString& text) {
    if (text.isEmpty()) {
        value_box_->setText("0"); // runs this handler again with "0"
        return;
    }
    store_value_box();
}

} // namespace morvex
