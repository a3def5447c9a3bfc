#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "document_session.h"
#include "other_objects.h"
#include "script_model.h"

namespace morvex {

// The objects of the other kinds in the level the session edits, kept up to
// date with every change the session reports. A level chosen anew reads the
// table alone; the level's reference model is built the first time it is
// asked for or a step changes lines, and from then on takes in each change of
// lines, the table following the lines the model read again. The map hears of the
// table once a step is done, undone or redone. Their moves and deletes are
// steps of the session's history like every other edit.
class OtherObjectsTracker : public QObject {
    Q_OBJECT
public:
    explicit OtherObjectsTracker(DocumentSession& session, QObject* parent = nullptr);

    // The level's reference model, up to date with the document once each
    // step, Undo, Redo or load is over (the script view reads it too); built
    // now when it is not yet.
    const ScriptModel& model();
    // A level is about to be chosen: the model is let go until it is asked
    // for again. Whoever holds it reads an empty model meanwhile.
    void forget_model();
    const std::vector<OtherObject>& table() const { return table_; }
    // The object on line `line`, if the table has one there.
    std::optional<OtherObject> on_line(int line) const;
    // "DOOR 2": the keyword and the index within it, as the command line names it.
    QString name_of(const OtherObject& object) const;

    // One step each ("Move DOOR", "Delete DOOR"). False, with nothing changed,
    // when the line cannot take it.
    bool move(const OtherObject& object, long long x, long long y);
    bool remove(const OtherObject& object);

signals:
    // The table changed: the objects may have moved, come or gone.
    void changed();

private:
    void rebuild();
    void build_model();
    void read_table();
    void tell_changed();

    DocumentSession& session_;
    std::string tag_; // the level the table is of
    ScriptModel model_; // empty until built
    bool model_built_ = false;
    std::vector<OtherObject> table_;
    bool lines_followed_ = false; // the model and the table took in changes not yet told
    bool unread_lines_ = false;   // lines changed while there was no model: the table is read anew
    bool stale_ = false;          // the level's tag changed: the table is read anew
};

} // namespace morvex
