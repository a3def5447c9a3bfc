#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include "change_record.h"
#include "edit_history.h"
#include "level.h"
#include "object_edits.h"

class QUndoStack;

namespace morvex {

class ChangeRecording;
class EditStep;

// How a move was asked for: arrow presses on one object in a row merge into
// one step of the history; a drop is a step of its own.
enum class MoveInput { drop, key };

// The open mission file as the editor works on it. The session owns the
// document, the level being edited and the history, and is the only way the
// windows change them: a command asks the session (move_object, insert, ...)
// or opens an EditStep, and every view follows the signals below instead of
// keeping the document's fields itself.
//
// What the signals say, in the order a change happens:
//   linesChanged(at, removed, added)  lines at..at+removed-1 gave way to lines
//       at..at+added-1; a line rewritten in place is (at, 1, 1). One signal per
//       change of the line table, in the order the changes were made (for Undo
//       their inverses, last change first).
//   headerChanged()                    the level's tag or header line changed.
//   objectMoved / objectAdded / objectRemoved (kind, index)
//       one object of the level: its line now holds new co-ordinates, it is new
//       (later objects of the kind move down one index; an edit adds at the
//       kind's new count, Undo of a delete puts the object back at its old
//       index), or it is gone (later objects of the kind move up one index).
//       Undo and Redo tell the objects the step changed so, after its lines.
//   levelChanged()                     the level's object tables were made anew
//       (a level loaded, a step that read them anew and its Undo and Redo, a
//       cancelled step, New, Close): every object may have changed.
//   stepDone()                         after every step made, undone or redone.
//   modifiedChanged(bool)              the answer of modified() changed.
//   showObject(kind, index)            a window asks for the object to be
//       selected and scrolled into view (the map does it).
class DocumentSession : public QObject {
    Q_OBJECT
public:
    explicit DocumentSession(QObject* parent = nullptr);
    ~DocumentSession() override;

    const MissionDocument& document() const { return doc_; }
    const LevelState& level() const { return level_; }
    // The one selected object: the map's and the menus' state, not the file's.
    Selection& selection() { return level_.selection; }
    const Selection& selection() const { return level_.selection; }
    QUndoStack* history() const { return history_; }
    // The document differs from the file it was read from or saved to: the
    // history is not at its clean state. A new document is modified until saved.
    bool modified() const;
    // An EditStep is open: Undo and Redo wait until it ends.
    bool step_open() const { return open_step_ != nullptr; }

    // -- Whole documents. Each starts a new history.
    // Reads the file into the table; on failure there is no document.
    ReadOutcome read_file(const std::string& path);
    // New: the lines of an unnamed document, level [1] at line 1, modified.
    void start_new(const std::vector<std::string>& lines);
    // Close: no document, nothing modified.
    void close();
    // Loads level `tag` of the document: scans it, sets its header, empties
    // the selection. Choosing a level changes nothing in the file.
    LevelScan load_level(const std::string& tag);
    // While load_level tells levelChanged: the objects its scan found, in
    // file order, each with its block as read from the line's text outside
    // comments. Empty at any other time.
    const std::vector<ScannedObject>& loaded_objects() const { return loaded_objects_; }
    // The path Save writes to and the caption names; not a line of the file.
    void set_path(std::string path) { doc_.mission_path = std::move(path); }
    // Writes the document to `path`; once it is written, the history's present
    // state is the clean one.
    std::optional<FileFailure> save(const std::string& path);

    // -- Edits, one step each.
    // The object's line gets block (x, y). A move that leaves the line as it
    // was makes no step.
    MoveResult move_object(ObjectKind kind, int index, long long x, long long y, MoveInput input);
    InsertOutcome insert(InsertKind kind);
    void delete_object(ObjectKind kind, int index);
    // Ends a run of arrow presses: the next key move is a step of its own.
    void end_key_run() { ++key_run_; }

    void undo();
    void redo();

    // Asks the map to select the object and bring it into view.
    void show(ObjectKind kind, int index) { emit showObject(kind, index); }

    // The object's kind and line, while the level has it.
    std::optional<StepObject> object_at(ObjectKind kind, int index) const;
    // The index of the object of `object.kind` on `object.line`, if one is.
    std::optional<int> index_of(const StepObject& object) const;

signals:
    void linesChanged(int at, int removed, int added);
    void headerChanged();
    void objectMoved(morvex::ObjectKind kind, int index);
    void objectAdded(morvex::ObjectKind kind, int index);
    void objectRemoved(morvex::ObjectKind kind, int index);
    void levelChanged();
    void stepDone();
    void modifiedChanged(bool modified);
    void showObject(morvex::ObjectKind kind, int index);
    // After Undo or Redo, with the object the step changed when the level still
    // has it there.
    void stepShown(std::optional<morvex::StepObject> object);

private:
    friend class EditStep;
    void start_history(bool saved);
    void tell_lines(const std::vector<LineChange>& changes, bool undone);
    void tell_objects(const ObjectChanges& objects);
    void show_history_state(const ChangeRecord& record, bool undone, const ObjectChanges& objects,
                            std::optional<StepObject> object);

    MissionDocument doc_;
    LevelState level_;
    QUndoStack* history_ = nullptr;
    std::unique_ptr<ChangeRecording> recording_;
    EditStep* open_step_ = nullptr;
    int key_run_ = 0;
    std::vector<ScannedObject> loaded_objects_;
};

// One user command's change of the document: an object whose lifetime is the
// command. Opening it is the only way to change the document; commit() ends it
// and makes what changed one step of the history (none when nothing changed).
// A step that ends without commit(), by an early return or an exception, is
// cancelled: the document and the level are as they were before it, and the
// views hear of it. Steps do not nest.
//
//     EditStep step(session, QStringLiteral("Properties"), session.object_at(kind, index));
//     if (!apply_properties(step.document(), ...)) return;   // cancelled
//     step.object_moved(kind, index);
//     step.commit();
class EditStep {
public:
    EditStep(DocumentSession& session, QString name, std::optional<StepObject> before = std::nullopt);
    ~EditStep();
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    MissionDocument& document() { return session_.doc_; }
    LevelState& level() { return session_.level_; }

    // What the views are told when the step is committed, besides its lines.
    void object_moved(ObjectKind kind, int index) { notes_.push_back({Note::moved, kind, index}); }
    void object_added(ObjectKind kind, int index) { notes_.push_back({Note::added, kind, index}); }
    void object_removed(ObjectKind kind, int index) { notes_.push_back({Note::removed, kind, index}); }
    // The step reads the level's object tables anew (a line written in the
    // object part may have become an object or stopped being one): the views
    // start again from the tables, and Undo gives back the tables before.
    void rescan_tables();
    // The object selected after Redo (after Undo it is the one given at the start).
    void set_after(std::optional<StepObject> after) { info_.after = after; }
    // Key moves of one run on one object merge into one step.
    void set_key_run(int run) { info_.key_run = run; }

    // Ends the step. False when nothing changed (no step was made).
    bool commit();

private:
    struct Note {
        enum Kind { moved, added, removed } what;
        ObjectKind kind;
        int index;
    };
    void cancel();

    DocumentSession& session_;
    StepInfo info_;
    std::vector<Note> notes_;
    bool ended_ = false;
    bool rescanned_ = false;
};

} // namespace morvex
