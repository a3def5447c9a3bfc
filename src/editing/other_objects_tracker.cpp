#include "other_objects_tracker.h"

#include <algorithm>

#include "other_object_edits.h"

namespace morvex {

OtherObjectsTracker::OtherObjectsTracker(DocumentSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    connect(&session_, &DocumentSession::linesChanged, this, [this](int at, int removed, int added) {
        if (!model_.found()) return;
        model_.update(session_.document(), at, removed, added);
        lines_followed_ = true;
    });
    // Undo, Redo and a cancelled step tell their lines first: the model has
    // them already. A level loaded, a file read, New or Close tell none.
    connect(&session_, &DocumentSession::levelChanged, this, [this] {
        if (!lines_followed_ || model_.tag() != session_.level().current_level.get()) rebuild();
        else read_table();
    });
    connect(&session_, &DocumentSession::headerChanged, this, [this] {
        if (model_.tag() != session_.level().current_level.get()) rebuild();
    });
    connect(&session_, &DocumentSession::stepDone, this, [this] {
        if (lines_followed_) read_table();
    });
    rebuild();
}

void OtherObjectsTracker::rebuild() {
    model_ = ScriptModel::build(session_.document(), session_.level().current_level.get());
    read_table();
}

void OtherObjectsTracker::read_table() {
    lines_followed_ = false;
    table_ = other_objects(session_.document(), model_);
    emit changed();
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
    EditStep step(session_, QStringLiteral("Move ") + QString::fromLatin1(keyword.data(), static_cast<qsizetype>(keyword.size())));
    if (!move_other_object(step.document(), model_, object, x, y)) return false;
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
