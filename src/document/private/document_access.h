#pragma once

#include <memory>
#include <string>

#include "level.h"
#include "mission_document.h"
#include "number_index.h"

// The document's own way to its fields, for the edit functions of this folder
// alone. It lives in the library's private include folder, so nothing outside
// src/document can include it.
namespace morvex {

struct DocumentAccess {
    // Any change made through these drops the level's numbers: only the edits
    // that update them take them out first (take_numbers) and put them back.
    static LineTable& lines(MissionDocument& doc) {
        doc.numbers.index.reset();
        return doc.mission_lines.value_;
    }
    static int& count(MissionDocument& doc) {
        doc.numbers.index.reset();
        return doc.line_count.value_;
    }
    static std::unique_ptr<LevelNumberIndex>& numbers(const MissionDocument& doc) { return doc.numbers.index; }
    static std::unique_ptr<LevelNumberIndex> take_numbers(MissionDocument& doc) { return std::move(doc.numbers.index); }
    static ChangeRecord*& record(MissionDocument& doc) { return doc.recording.open; }
    static std::string& current_level(LevelState& level) { return level.current_level.value_; }
    static int& level_line(LevelState& level) { return level.level_line.value_; }
};

} // namespace morvex
