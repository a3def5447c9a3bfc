#include "kill_frenzy_wizard.h"
#include "window_units.h"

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

QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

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
    label1_ = label(this, "Label1", "Morvex2 Kill Frenzy Wizard", twips_rect(2160, 360, 3735, 495));
    label1_->setFont(sized(font(), 18, true));
    fit_heading(*label1_, px(7080) - px(120));
    label2_ = label(this, "Label2", "Step 1", twips_rect(2160, 840, 1095, 375));
    label2_->setFont(sized(font(), 9.75, true));
    label3_ = label(this, "Label3", QString(), twips_rect(2520, 1440, 3975, 615));
    label3_->setWordWrap(true);

    image2_ = picture(this, "Image2", twips_rect(240, 240, 1710, 3810));
    image2_->setPixmap(QPixmap(":/killfrenzy/side.bmp"));

    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    combo1_->setEditable(false);
    combo1_->setGeometry(twips_rect(2520, 2280, 2415, 330));
    connect(combo1_, &QComboBox::currentIndexChanged, this, [this] { list_clicked(); });

    image1_ = picture(this, "Image1", twips_rect(5280, 2280, 855, 855));

    // The frames' captions sit on their border line, so the controls placed in
    // them clear the line.
    const QString frame_style =
        "QGroupBox { border: 1px solid palette(mid); border-radius: 0px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }";
    frame1_ = new QGroupBox("Description", this);
    frame1_->setStyleSheet(frame_style);
    frame1_->setObjectName("Frame1");
    frame1_->setGeometry(twips_rect(2520, 2760, 2415, 1215));
    label4_ = label(frame1_, "Label4", "Description", twips_rect(120, 240, 2175, 855));
    label4_->setWordWrap(true);

    frame2_ = new QGroupBox("Co-ordinates", this);
    frame2_->setStyleSheet(frame_style);
    frame2_->setObjectName("Frame2");
    frame2_->setGeometry(twips_rect(2520, 2760, 2895, 975));
    label(frame2_, "Label5", "X Co-ord", twips_rect(120, 240, 855, 255));
    label(frame2_, "Label6", "Y Co-ord", twips_rect(1080, 240, 855, 255));
    label(frame2_, "Label7", "Z Co-ord", twips_rect(2040, 240, 735, 255));
    text8_ = text_box(frame2_, "Text8", "0", twips_rect(240, 480, 495, 315));
    text9_ = text_box(frame2_, "Text9", "0", twips_rect(1200, 480, 495, 315));
    text10_ = text_box(frame2_, "Text10", "4", twips_rect(2160, 480, 495, 315));

    text1_ = text_box(this, "Text1", QString(), twips_rect(2520, 2880, 1215, 315));
    text1_->hide();
    connect(text1_, &QLineEdit::textChanged, this, &KillFrenzyWizard::value_box_changed);

    line1_ = new QFrame(this);
    line1_->setObjectName("Line1");
    line1_->setFrameStyle(QFrame::HLine | QFrame::Plain);
    line1_->setLineWidth(1);
    line1_->setGeometry(px(120), px(4200), px(6960) - px(120) + 1, 1);

    command3_ = button(this, "Command3", "< &Back", twips_rect(3240, 4440, 1095, 375));
    command1_ = button(this, "Command1", "&Next >", twips_rect(4560, 4440, 1095, 375));
    command2_ = button(this, "Command2", "Cancel", twips_rect(5880, 4440, 975, 375));
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, &KillFrenzyWizard::next_clicked);
    connect(command2_, &QPushButton::clicked, this, &KillFrenzyWizard::cancel_clicked);
    connect(command3_, &QPushButton::clicked, this, &KillFrenzyWizard::back_clicked);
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
    label3_->setText(instructions[step - 1]);
    label2_->setText(QString("Step %1").arg(step));
    command1_->setText(step == 4 ? "&Finish >" : "&Next >");
    command3_->setVisible(step != 1);
    image1_->setVisible(step == 1);
    combo1_->setVisible(step != 2);
    frame1_->setVisible(step == 1);
    frame2_->setVisible(step == 2);
    text1_->setVisible(step >= 3);
}

// Empties the list, adds the items and selects the first, which runs the list's
// click handling once.
void KillFrenzyWizard::fill_list(const QStringList& items, const QList<int>& values) {
    {
        const QSignalBlocker quiet(combo1_);
        combo1_->clear();
        for (qsizetype i = 0; i < items.size(); ++i)
            combo1_->addItem(items[i], i < values.size() ? QVariant(values[i]) : QVariant());
        combo1_->setCurrentIndex(0);
    }
    list_clicked();
}

void KillFrenzyWizard::build_step_1() {
    set_step_texts(1);
    combo1_->move(px(2520), px(2280));
    fill_list(style_items, style_codes);
}

void KillFrenzyWizard::build_step_2() {
    set_step_texts(2);
    frame2_->move(px(2520), px(2280));
}

void KillFrenzyWizard::build_step_3() {
    set_step_texts(3);
    combo1_selected_.reset();
    fill_list(message_items);
}

void KillFrenzyWizard::build_step_4() {
    set_step_texts(4);
    combo1_selected_.reset();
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
        const int item = combo1_->currentIndex();
        request_.kf_type = item == 3 ? 2 : 1;
        request_.weapon = static_cast<std::uint8_t>(combo1_->itemData(item).toInt());
        lay_out(2);
        break;
    }
    case 2:
        request_.xyz = ("(" + text8_->text() + "," + text9_->text() + "," + text10_->text() + ")").toStdString();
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
    if (pixmap.isNull()) image1_->clear();
    else image1_->setPixmap(pixmap);
    frame1_->setTitle(tank ? "Tank" : "Powerup");
    label4_->setText(tank ? "The player must finish the Kill Frenzy in a Tank, complete with rockets!"
                          : "A standard Powerup Kill Frenzy, will usually use a Machine Gun with a points reward.");
}

void KillFrenzyWizard::list_clicked() {
    const int item = combo1_->currentIndex();
    if (item < 0) return;
    if (step_ == 1) {
        show_style_picture(item == 3);
        return;
    }
    if (step_ < 3) return;
    if (combo1_selected_ && !value_box_holds_value()) {
        // The field still holds an earlier value than the box shows; moving on
        // would silently keep a number the user did not type. The list goes back
        // to the item being edited and the box keeps its text.
        {
            const QSignalBlocker quiet(combo1_);
            combo1_->setCurrentIndex(*combo1_selected_);
        }
        refuse_unstored_value();
        return;
    }
    if (combo1_selected_) store_value_box();
    combo1_selected_ = item;
    text1_->setText(QString::number(field_of(request_, step_, item).value()));
    store_value_box(); // also clears a mark left by the item before
}

// Stores the box's text into the current item's field when it is a whole number
// in the field's range; otherwise the field keeps its last good value.
void KillFrenzyWizard::store_value_box() {
    if (step_ < 3 || !combo1_selected_) return;
    Field field = field_of(request_, step_, *combo1_selected_);
    const QString text = text1_->text();
    auto value = parse_whole_number(text.toStdString(), field.lowest(), field.highest());
    if (value) field.set(*value);
    // A lone minus sign is the start of a negative number, not a mistake.
    value_box_valid_ = value.has_value() || text.trimmed() == "-";
    QPalette palette = text1_->palette();
    palette.setColor(QPalette::Text, value_box_valid_ ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red));
    text1_->setPalette(palette);
}

bool KillFrenzyWizard::value_box_holds_value() {
    if (step_ < 3 || !combo1_selected_) return true;
    const Field field = field_of(request_, step_, *combo1_selected_);
    return parse_whole_number(text1_->text().toStdString(), field.lowest(), field.highest()).has_value();
}

bool KillFrenzyWizard::refuse_unstored_value() {
    if (value_box_holds_value()) return false;
    const Field field = field_of(request_, step_, *combo1_selected_);
    MessageRequest message;
    message.text = QString("%1 must be a whole number from %2 to %3.")
                       .arg(combo1_->itemText(*combo1_selected_))
                       .arg(field.lowest())
                       .arg(field.highest());
    message.icon = MessageIcon::exclamation;
    prompts_.message(this, message);
    text1_->setFocus();
    return true;
}

void KillFrenzyWizard::value_box_changed(const QString& text) {
    if (text.isEmpty()) {
        text1_->setText("0"); // runs this handler again with "0"
        return;
    }
    store_value_box();
}

} // namespace morvex
