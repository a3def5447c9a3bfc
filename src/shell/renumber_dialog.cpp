/*
 * Collects a renumbering request from the boxes and shows at once what it would do. A change of
 * part or range goes through part_changed(), which resets the start number and then calls
 * update_preview(); the other boxes call update_preview() directly. That method turns request()
 * into a plan, shows its report and decides whether OK is enabled. After OK, ask_renumber_level()
 * hands out the last plan worked out, so plan_ has to follow each change of the boxes.
 */
#include "renumber_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace morvex {

namespace {

// Upper bound of the start and step boxes. A part that now begins above it, say at 40000, does not
// fit the start box, so part_changed() puts 0 there instead.
constexpr int highest_number = 32767;

QRadioButton* add_choice(QWidget* parent, QLayout* layout, const char* text, const char* name) {
    auto* button = new QRadioButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

QSpinBox* add_number_box(QWidget* parent, const char* name, int low, int high) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    return box;
}

// Report lines are ASCII text of this program plus keywords of the file,
// which are bytes: Latin-1 shows them as they are.
QString shown(const std::string& bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }

} // namespace

// The model is built from tag_, not from the parameter, which has been moved from by then; this
// relies on tag_ being declared before model_.
RenumberDialog::RenumberDialog(QWidget* parent, const MissionDocument& doc, std::string tag)
    : QDialog(parent), doc_(doc), tag_(std::move(tag)), model_(ScriptModel::build(doc_, tag_)) {
    setObjectName(QStringLiteral("renumber_dialog"));
    setWindowTitle(QStringLiteral("Renumber Level ") + shown(tag_));
    // For a level that is not found, both line numbers stay 1 and update_preview() reports the
    // refusal.
    if (model_.found()) std::tie(first_line_, last_line_) = std::pair{model_.header_line(), model_.last_line()};

    // Radio buttons exclude one another within the same parent, so the two group boxes keep the
    // choice of part apart from the choice of lines.
    auto* part_box = new QGroupBox(QStringLiteral("Part"), this);
    auto* part_row = new QHBoxLayout(part_box);
    statements_ = add_choice(part_box, part_row, "&Statements", "renumber_statements");
    objects_ = add_choice(part_box, part_row, "&Objects", "renumber_objects");
    all_ = add_choice(part_box, part_row, "&All", "renumber_all");
    statements_->setChecked(true);

    auto* range_box = new QGroupBox(QStringLiteral("Lines"), this);
    auto* range_row = new QHBoxLayout(range_box);
    whole_part_ = add_choice(range_box, range_row, "&Whole part", "renumber_whole_part");
    some_lines_ = add_choice(range_box, range_row, "Lines &from", "renumber_some_lines");
    from_line_ = add_number_box(range_box, "renumber_from_line", first_line_, last_line_);
    range_row->addWidget(from_line_);
    range_row->addWidget(new QLabel(QStringLiteral("to"), range_box));
    to_line_ = add_number_box(range_box, "renumber_to_line", first_line_, last_line_);
    to_line_->setValue(last_line_);
    range_row->addWidget(to_line_);
    whole_part_->setChecked(true);

    auto* numbers = new QFormLayout;
    start_ = add_number_box(this, "renumber_start", 0, highest_number);
    // 0 is never given to a line: the box's lowest value stands for "start
    // where the part starts now".
    start_->setSpecialValueText(QStringLiteral("Each part's first number"));
    step_ = add_number_box(this, "renumber_step", 1, highest_number);
    step_->setValue(10);
    numbers->addRow(QStringLiteral("S&tart at:"), start_);
    numbers->addRow(QStringLiteral("Ste&p:"), step_);

    leave_unknown_ = new QCheckBox(QStringLiteral("&Leave fields of unknown role as they are"), this);
    leave_unknown_->setObjectName(QStringLiteral("renumber_leave_unknown"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("renumber_summary"));
    summary_->setWordWrap(true);
    details_ = new QPlainTextEdit(this);
    details_->setObjectName(QStringLiteral("renumber_details"));
    details_->setReadOnly(true);
    details_->setLineWrapMode(QPlainTextEdit::NoWrap);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("renumber_buttons"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Renumber"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(part_box);
    layout->addWidget(range_box);
    layout->addLayout(numbers);
    layout->addWidget(leave_unknown_);
    layout->addWidget(summary_);
    layout->addWidget(details_, 1);
    layout->addWidget(buttons_);
    resize(520, 420);

    // Connected after the boxes have their first values, so that no handler runs on a half-built
    // dialog; the call at the end makes the first preview. Changing the part toggles two buttons,
    // and the test of `on` lets just the newly chosen one act.
    for (QRadioButton* part : {statements_, objects_, all_})
        connect(part, &QRadioButton::toggled, this, [this](bool on) { if (on) part_changed(); });
    connect(some_lines_, &QRadioButton::toggled, this, [this] { part_changed(); });
    for (QSpinBox* line : {from_line_, to_line_})
        connect(line, &QSpinBox::valueChanged, this, [this] { if (some_lines_->isChecked()) part_changed(); });
    for (QSpinBox* box : {start_, step_}) connect(box, &QSpinBox::valueChanged, this, &RenumberDialog::update_preview);
    connect(leave_unknown_, &QCheckBox::toggled, this, &RenumberDialog::update_preview);
    part_changed();
}

RenumberRequest RenumberDialog::request() const {
    RenumberRequest request;
    request.part = statements_->isChecked() ? RenumberPart::statements
                   : objects_->isChecked()  ? RenumberPart::objects
                                            : RenumberPart::all;
    if (some_lines_->isChecked()) request.lines = std::pair{from_line_->value(), to_line_->value()};
    // At 0 the start is left unset, which asks for each part's own first number.
    if (start_->value() > 0) request.start = start_->value();
    request.step = step_->value();
    request.leave_unknown = leave_unknown_->isChecked();
    return request;
}

// A new part or range starts where that part starts now.
void RenumberDialog::part_changed() {
    const RenumberRequest asked = request();
    const auto first = first_number(doc_, model_, asked.part, asked.lines);
    start_->setValue(first && *first <= highest_number ? static_cast<int>(*first) : 0);
    // Setting start_ updates the preview only if its value changed; a new part may start at the
    // same number, so the preview is worked out here too.
    update_preview();
}

void RenumberDialog::update_preview() {
    plan_ = model_.found() ? plan_renumber(doc_, model_, request()) : RenumberPlan{};
    if (!model_.found()) plan_.refusals.push_back("The level is no longer in the file.");
    const std::vector<std::string> report = plan_report(plan_);
    summary_->setText(report.empty() ? QString() : shown(report.front()));
    QString details;
    for (size_t i = 1; i < report.size(); ++i) details += shown(report[i]) + QLatin1Char('\n');
    details_->setPlainText(details);
    // A ticked box stays enabled even when the plan lists no unknown fields, so that the user can
    // untick it again.
    leave_unknown_->setEnabled(!plan_.unknown.empty() || leave_unknown_->isChecked());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!plan_.refused() && plan_.lines_changed > 0);
}

std::optional<RenumberChoice> ask_renumber_level(QWidget* parent, const MissionDocument& doc, const std::string& tag) {
    RenumberDialog dialog(parent, doc, tag);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return RenumberChoice{dialog.request().part, dialog.plan()};
}

} // namespace morvex
