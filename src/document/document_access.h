#pragma once

#include <string>
#include <vector>

#include "level.h"
#include "mission_document.h"

// The document's own way to its fields, for the edit functions of this folder
// alone; nothing outside src/document includes it.
namespace morvex {

struct DocumentAccess {
    static std::vector<std::string>& lines(MissionDocument& doc) { return doc.mission_lines.value_; }
    static std::string& line(MissionDocument& doc, int i) { return lines(doc)[static_cast<size_t>(i)]; }
    static int& count(MissionDocument& doc) { return doc.line_count.value_; }
    static ChangeRecord*& record(MissionDocument& doc) { return doc.recording.open; }
    static std::string& current_level(LevelState& level) { return level.current_level.value_; }
    static int& level_line(LevelState& level) { return level.level_line.value_; }
};

} // namespace morvex
