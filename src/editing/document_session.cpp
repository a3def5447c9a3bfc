#include "document_session.h"

#include <stdexcept>

#include <QUndoStack>

#include "change_record.h"

namespace morvex {

DocumentSession::DocumentSession(QObject* parent) : QObject(parent), history_(new QUndoStack(this)) {
    history_->setObjectName(QStringLiteral("edit_history"));
    connect(history_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
    recording_ = std::make_unique<ChangeRecording>(doc_);
}

DocumentSession::~DocumentSession() {
    // The stack clears itself as it goes and must tell no one.
    disconnect(history_, nullptr, this, nullptr);
    recording_.reset();
}

bool DocumentSession::modified() const { return !history_->isClean(); }

std::optional<StepObject> DocumentSession::object_at(ObjectKind kind, int index) const {
    if (!level_.object_tables.has(kind, index)) return std::nullopt;
    return StepObject{kind, level_.object_tables.line_of(kind, index)};
}

std::optional<int> DocumentSession::index_of(const StepObject& object) const {
    const std::vector<int>& lines = level_.object_tables.of(object.kind);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == object.line) return static_cast<int>(i) + 1;
    return std::nullopt;
}

// -- Whole documents -------------------------------------------------------------

void DocumentSession::start_history(bool saved) {
    recording_.reset();
    history_->clear();
    // A new document matches no file: undoing all of its steps leaves it
    // modified. A document just read matches its file; clearing a stack that
    // is already empty keeps whatever clean state it had, so it is set here.
    const bool was_modified = modified();
    if (saved) history_->setClean();
    else history_->resetClean();
    if (modified() != was_modified) emit modifiedChanged(modified());
    recording_ = std::make_unique<ChangeRecording>(doc_);
    ++key_run_;
}

ReadOutcome DocumentSession::read_file(const std::string& path) {
    ReadOutcome outcome = read_mission_file(doc_, path);
    level_.object_tables.clear();
    level_.selection.clear();
    // The file as it was read, to tell later whether another program changed it.
    if (outcome.ok()) doc_.known_identity = outcome.identity;
    else doc_.known_identity.reset();
    if (!outcome.ok()) close_document(doc_);
    // The file's lines replace the table: the history starts again from them.
    start_history(true);
    emit levelChanged();
    return outcome;
}

void DocumentSession::start_new(const std::vector<std::string>& lines) {
    level_.object_tables.clear();
    level_.selection.clear();
    start_document(doc_, lines);
    doc_.mission_path.clear();
    doc_.known_identity.reset();
    // The scans of the edit commands start at the level's header, entry 1.
    set_level_header(doc_, level_, "[1]", 1);
    start_history(false);
    emit levelChanged();
}

void DocumentSession::close() {
    level_.object_tables.clear();
    level_.selection.clear();
    close_document(doc_);
    doc_.known_identity.reset();
    start_history(true);
    emit levelChanged();
}

LevelScan DocumentSession::load_level(const std::string& tag) {
    LevelScan scan = scan_level(doc_, tag);
    level_.object_tables = scan.object_tables;
    level_.selection.clear();
    set_level_header(doc_, level_, tag, scan.level_line.value_or(level_.level_line));
    start_history(true);
    emit headerChanged();
    loaded_objects_ = std::move(scan.objects);
    emit levelChanged();
    scan.objects = std::move(loaded_objects_);
    loaded_objects_ = {};
    return scan;
}

std::optional<FileFailure> DocumentSession::save(const std::string& path) {
    std::optional<FileFailure> failure = write_mission_file(doc_, path);
    if (!failure) {
        history_->setClean();
        doc_.known_identity = disk_identity(path);
    }
    return failure;
}

// -- Edits -----------------------------------------------------------------------

MoveResult DocumentSession::move_object(ObjectKind kind, int index, long long x, long long y, MoveInput input) {
    const std::optional<StepObject> moved = object_at(kind, index);
    EditStep step(*this, QStringLiteral("Move ") + step_kind_name(kind), moved);
    step.set_after(moved);
    if (input == MoveInput::key) step.set_key_run(key_run_);
    const MoveResult result = morvex::move_object(doc_, level_, kind, index, x, y);
    if (result != MoveResult::moved) return result;
    step.object_moved(kind, index);
    step.commit();
    return result;
}

InsertOutcome DocumentSession::insert(InsertKind kind) {
    EditStep step(*this, QStringLiteral("Insert ") + step_kind_name(insert_kind_object_kind(kind)));
    InsertOutcome outcome = insert_object(doc_, level_, kind);
    if (!outcome.inserted) return outcome;
    step.object_added(outcome.kind, outcome.index);
    step.set_after(object_at(outcome.kind, outcome.index));
    step.commit();
    return outcome;
}

void DocumentSession::delete_object(ObjectKind kind, int index) {
    if (!level_.object_tables.has(kind, index)) return;
    EditStep step(*this, QStringLiteral("Delete ") + step_kind_name(kind), object_at(kind, index));
    morvex::delete_object(doc_, level_, kind, index);
    step.object_removed(kind, index);
    step.commit();
}

// -- History ---------------------------------------------------------------------

// A change still being made (a step that lets the window work while it moves
// lines) is not a step yet; taking steps back under it would undo the wrong lines.
void DocumentSession::undo() {
    if (step_open()) return;
    ++key_run_;
    history_->undo();
}

void DocumentSession::redo() {
    if (step_open()) return;
    ++key_run_;
    history_->redo();
}

void DocumentSession::tell_lines(const std::vector<LineChange>& changes, bool undone) {
    auto tell = [this, undone](const LineChange& c) {
        switch (c.kind) {
        case LineChange::Kind::replaced: emit linesChanged(c.at, 1, 1); break;
        case LineChange::Kind::lines_replaced: emit linesChanged(c.at, c.count, c.count); break;
        case LineChange::Kind::inserted: undone ? emit linesChanged(c.at, 1, 0) : emit linesChanged(c.at, 0, 1); break;
        case LineChange::Kind::removed: undone ? emit linesChanged(c.at, 0, 1) : emit linesChanged(c.at, 1, 0); break;
        case LineChange::Kind::opened:
            undone ? emit linesChanged(c.at, c.count, 0) : emit linesChanged(c.at, 0, c.count);
            break;
        case LineChange::Kind::header: emit headerChanged(); break;
        case LineChange::Kind::object_added:
        case LineChange::Kind::object_removed:
        case LineChange::Kind::tables_replaced: break; // told by tell_objects
        }
    };
    if (undone)
        for (auto c = changes.rbegin(); c != changes.rend(); ++c) tell(*c);
    else
        for (const LineChange& c : changes) tell(c);
}

void DocumentSession::tell_objects(const ObjectChanges& objects) {
    if (objects.tables_replaced) {
        emit levelChanged();
        return;
    }
    for (const ObjectChange& c : objects.changes) {
        switch (c.what) {
        case ObjectChange::What::added: emit objectAdded(c.kind, c.index); break;
        case ObjectChange::What::removed: emit objectRemoved(c.kind, c.index); break;
        case ObjectChange::What::rewritten: emit objectMoved(c.kind, c.index); break;
        }
    }
}

// Undo and Redo give back the lines and the object tables as they were; the
// views hear of the lines and the objects the step changed, and nothing else.
void DocumentSession::show_history_state(const ChangeRecord& record, bool undone, const ObjectChanges& objects,
                                         std::optional<StepObject> object) {
    level_.selection.clear();
    tell_lines(record.changes(), undone);
    tell_objects(objects);
    if (object && !index_of(*object)) object.reset();
    emit stepShown(object);
    emit stepDone();
}

// -- EditStep --------------------------------------------------------------------

EditStep::EditStep(DocumentSession& session, QString name, std::optional<StepObject> before)
    : session_(session) {
    if (session_.open_step_) throw std::logic_error("edit steps do not nest");
    session_.open_step_ = this;
    info_.name = std::move(name);
    info_.before = before;
    // Whatever was recorded outside a step (nothing, while every change goes
    // through one) is not this command's.
    (void)session_.recording_->cut();
}

EditStep::~EditStep() {
    if (!ended_) cancel();
    session_.open_step_ = nullptr;
}

bool EditStep::commit() {
    ended_ = true;
    session_.open_step_ = nullptr;
    DocumentSession& s = session_;
    if (!info_.key_run) ++s.key_run_;
    ChangeRecord record = s.recording_->cut();
    if (record.empty()) return false;
    // The views hear of the lines from the step's own record, before the
    // stack may merge it into the step before.
    std::vector<LineChange> changes = record.changes();
    s.history_->push(new DocumentStep(std::move(record), std::move(info_), s.doc_, s.level_,
                                      [&s](const ChangeRecord& r, bool undone, const ObjectChanges& objects,
                                           std::optional<StepObject> object) {
                                          s.show_history_state(r, undone, objects, object);
                                      }));
    s.tell_lines(changes, false);
    if (rescanned_) {
        // The step read the tables anew: every object may have a new index,
        // so the views start again.
        s.level_.selection.clear();
        emit s.levelChanged();
    } else {
        for (const Note& n : notes_) {
            switch (n.what) {
            case Note::moved: emit s.objectMoved(n.kind, n.index); break;
            case Note::added: emit s.objectAdded(n.kind, n.index); break;
            case Note::removed: emit s.objectRemoved(n.kind, n.index); break;
            }
        }
    }

    emit s.stepDone();
    return true;
}

void EditStep::rescan_tables() {
    DocumentSession& s = session_;
    replace_object_tables(s.doc_, s.level_.object_tables,
                          scan_level(s.doc_, s.level_.current_level.get()).object_tables);
    rescanned_ = true;
}

// The changes are taken back as Undo would take them back, the object tables
// with them: nothing of the step stays.
void EditStep::cancel() {
    ended_ = true;
    DocumentSession& s = session_;
    ChangeRecord record = s.recording_->cut();
    if (record.empty()) return;
    record.undo(s.doc_, s.level_);
    s.level_.selection.clear();
    s.tell_lines(record.changes(), true);
    emit s.levelChanged();
}

} // namespace morvex
