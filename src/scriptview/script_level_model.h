#pragma once

#include <string>

#include "script_edits.h"
#include "script_model.h"
#include "script_window.h"

namespace morvex {

// The script window's view of a level, over the reference model: the model is
// built when the level is chosen and follows each edit through update(), so
// that the window never reads the whole level again for a change of one line.
class ScriptLevelModel : public ScriptLevel {
public:
    // A model of its own, built now for level `tag`.
    ScriptLevelModel(const MissionDocument& doc, std::string tag);
    // Over a model that its owner keeps up to date with the document (the
    // editor's tracker of the level's objects): update, follow and rebuild
    // leave it to the owner.
    ScriptLevelModel(const MissionDocument& doc, const ScriptModel& shared);
    ScriptLevelModel(const ScriptLevelModel&) = delete;
    ScriptLevelModel& operator=(const ScriptLevelModel&) = delete;

    // Lines [first, first + removed) are now lines [first, first + added).
    void update(int first, int removed, int added);
    // A step of the history was done or undone; `tag` is the level's tag now.
    void follow(const ChangedLines& changed, const std::string& tag);
    // Anything may have changed.
    void rebuild();
    const ScriptModel& model() const { return *model_; }

    std::string_view text(int line) const override;
    std::vector<StyledSpan> spans(int line) const override;
    LinkTip link_tip(int line, int link) const override;
    QString tag() const override;
    int first_line() const override;
    int last_line() const override;
    std::optional<int> link_target(int line, int link) const override;
    std::vector<LineListRow> uses_of(int line, QString& title) const override;
    std::vector<LineListRow> numbered(long long number) const override;
    bool in_program(int line) const override;

    // Every number the level's lines carry, objects and statements alike.
    std::vector<long long> numbers_used() const;
    // The number of the nearest numbered line at or above `line` in the
    // program part; -1 when there is none.
    long long number_above(int line) const;

private:
    const Reference* reference(int line, int link) const;

    const MissionDocument& doc_;
    std::string tag_;
    ScriptModel own_;
    const ScriptModel* model_ = &own_;
};

// Bytes of `text` inside comments, given whether a comment is open as the
// line starts: from a "{" (or the line's start) through the "}" that closes
// it (or the line's end).
std::vector<ByteSpan> comment_spans(std::string_view text, bool open_before);

} // namespace morvex
