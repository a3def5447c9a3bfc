#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUndoCommand>

#include "change_record.h"
#include "level.h"

// The window's side of the history: one user command is one ChangeRecord,
// kept as a step of the window's QUndoStack.
namespace morvex {

// The object a step changed, by its kind and its line; after Undo or Redo it
// is selected again when the level still has an object of that kind there.
struct StepObject {
    ObjectKind kind = ObjectKind::parked_car;
    int line = 0;
};

// "Parked Car", "Powerup", "Player", "Trigger", "Future Car": the kinds as the
// step names call them.
QString step_kind_name(ObjectKind kind);

struct StepInfo {
    QString name;                     // "Move Parked Car", "Kill Frenzy", ...
    std::optional<StepObject> before; // the object before the step, if it had one
    std::optional<StepObject> after;  // and after it
    // Arrow presses in one run on one object share a run number and merge.
    std::optional<int> key_run;
};

class DocumentStep : public QUndoCommand {
public:
    // Called after the step was taken back (`undone`) or done again, with its
    // record, what that did to the level's objects and the object to select.
    using Shown = std::function<void(const ChangeRecord& record, bool undone, const ObjectChanges& objects,
                                     std::optional<StepObject>)>;

    // The record's changes are already in the document; the first redo, which
    // the stack runs on push, leaves it alone.
    DocumentStep(ChangeRecord record, StepInfo info, MissionDocument& doc, LevelState& level, Shown shown);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    const ChangeRecord& record() const { return record_; }

private:
    ChangeRecord record_;
    StepInfo info_;
    MissionDocument& doc_;
    LevelState& level_;
    Shown shown_;
    bool pushed_ = false;
};

} // namespace morvex
