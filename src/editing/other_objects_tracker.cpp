#include "other_objects_tracker.h"

#include <algorithm>

#include "other_object_edits.h"

namespace morvex {

OtherObjectsTracker::OtherObjectsTracker(DocumentSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    // A step tells its lines once it is done, Undo and Redo as they take
    // them back or do them again. A step that is cancelled tells the lines it
    // takes back while it is still open: the model never saw them change.
    connect(&session_, &DocumentSession::linesChanged, this, [this](int at, int removed, int added) {
        if (stale_ || session_.step_open()) return;
        if (!model_built_) {
            // The lines the step told are all changed already: the model,
            // built once the step is over, reads them as they stand.
            unread_lines_ = true;
            return;
        }
        if (!model_.found()) return;
        // The table follows the lines the model read again, and no others.
        follow_reread(table_, session_.document(), model_, model_.update(session_.document(), at, removed, added));
        lines_followed_ = true;
    });
    // A level loaded, a file read, New or Close tell no lines.
    connect(&session_, &DocumentSession::levelChanged, this, [this] {
        if (stale_ || tag_ != session_.level().current_level.get()) rebuild();
        else if (unread_lines_) read_table();
        else if (lines_followed_) tell_changed();
        else rebuild();
    });
    // Another level's header: the table is read anew once, when the step or
    // the load that changed it is over.
    connect(&session_, &DocumentSession::headerChanged, this, [this] {
        if (tag_ != session_.level().current_level.get()) stale_ = true;
    });
    connect(&session_, &DocumentSession::stepDone, this, [this] {
        if (stale_) rebuild();
        else if (unread_lines_) read_table();
        else if (lines_followed_) tell_changed();
    });
    rebuild();
}

// The table read anew, and the model with it once it is built: the script
// view may hold it. Until then the table is read alone.
void OtherObjectsTracker::rebuild() {
    stale_ = false;
    unread_lines_ = false;
    tag_ = session_.level().current_level.get();
    if (model_built_) {
        build_model();
        table_ = other_objects(session_.document(), model_);
    } else {
        table_ = other_objects_of_level(session_.document(), tag_);
    }
    tell_changed();
}

void OtherObjectsTracker::build_model() {
    model_ = ScriptModel::build(session_.document(), tag_);
    model_built_ = true;
}

void OtherObjectsTracker::forget_model() {
    model_ = ScriptModel();
    model_built_ = false;
}

// After lines changed with no model: the model is built and the table read from it.
void OtherObjectsTracker::read_table() {
    unread_lines_ = false;
    build_model();
    table_ = other_objects(session_.document(), model_);
    tell_changed();
}

void OtherObjectsTracker::tell_changed() {
    lines_followed_ = false;
    emit changed();
}

const ScriptModel& OtherObjectsTracker::model() {
    if (!model_built_) build_model();
    return model_;
}

std::optional<OtherObject> OtherObjectsTracker::on_line(int line) const {
    const auto at = std::lower_bound(table_.begin(), table_.end(), line,
                                     [](const OtherObject& o, int l) { return o.line < l; });
    if (at == table_.end() || at->line != line) return std::nullopt;
    return *at;
}

QString OtherObjectsTracker::name_of(const OtherObject& object) const {
    const std::string_view keyword = object.kind_info().keyword;
    return QStringLiteral("%1 %2")
        .arg(QString::fromLatin1(keyword.data(), static_cast<qsizetype>(keyword.size())))
        .arg(index_within_keyword(table_, object));
}

bool OtherObjectsTracker::move(const OtherObject& object, long long x, long long y) {
    const std::string_view keyword = object.kind_info().keyword;
    const ScriptModel& level_model = model();
    EditStep step(session_, QStringLiteral("Move ") + QString::fromLatin1(keyword.data(), static_cast<qsizetype>(keyword.size())));
    if (!move_other_object(step.document(), level_model, object, x, y)) return false;
    step.commit();
    return true;
}

bool OtherObjectsTracker::remove(const OtherObject& object) {
    const std::string_view keyword = object.kind_info().keyword;
    EditStep step(session_, QStringLiteral("Delete ") + QString::fromLatin1(keyword.data(), static_cast<qsizetype>(keyword.size())));
    if (!delete_other_object(step.document(), step.level(), object)) return false;
    step.commit();
    return true;
}

} // namespace morvex
