/*
 * Keeps one committed change record as an undo stack command that can be reversed, replayed or
 * joined with the next arrow press. After each undo or redo the callback gets the record, the
 * object changes and the object to select.
 */
#include "edit_history.h"

#include <array>

namespace morvex {

namespace {

// Arrow presses merge; no other step does.
constexpr int key_move_id = 1;

} // namespace

QString step_kind_name(ObjectKind kind) {
    // The order must match kind_slot, which indexes this table.
    static const std::array<QString, kind_count> names = {
        QStringLiteral("Parked Car"), QStringLiteral("Powerup"), QStringLiteral("Player"),
        QStringLiteral("Trigger"), QStringLiteral("Future Car")};
    return names[kind_slot(kind)];
}

DocumentStep::DocumentStep(ChangeRecord record, StepInfo info, MissionDocument& doc, LevelState& level,
                           Shown shown)
    : record_(std::move(record)), info_(std::move(info)), doc_(doc), level_(level), shown_(std::move(shown)) {
    setText(info_.name);
}

void DocumentStep::undo() {
    ObjectChanges objects;
    record_.undo(doc_, level_, &objects);
    shown_(record_, true, objects, info_.before);
}

void DocumentStep::redo() {
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    ObjectChanges objects;
    record_.redo(doc_, level_, &objects);
    shown_(record_, false, objects, info_.after);
}

// QUndoStack tries a merge only when both ids are equal and not -1. Run number 0 still counts as a
// run.
int DocumentStep::id() const { return info_.key_run ? key_move_id : -1; }

bool DocumentStep::mergeWith(const QUndoCommand* other) {
    const auto* later = static_cast<const DocumentStep*>(other);
    if (!later->info_.key_run || later->info_.key_run != info_.key_run || !info_.after || !later->info_.before)
        return false;
    // The later press must start on the line where this step ended.
    if (later->info_.before->kind != info_.after->kind || later->info_.before->line != info_.after->line)
        return false;
    // This step's before object stays, so one Undo takes back the whole run.
    record_.append(later->record_);
    info_.after = later->info_.after;
    return true;
}

} // namespace morvex
