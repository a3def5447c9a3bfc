#pragma once

#include <string_view>

#include "mission_document.h"

namespace morvex {

// Whether the last line goes out without a line end. A file whose last line
// had none (the game's own files end with the end-of-file byte 0x1A after
// their last CR LF) is given none either, unless an edit left the last line
// empty: without its line end it would not be read as a line again.
inline bool last_line_bare(const MissionDocument& doc) {
    return doc.ends_without_line_end && doc.line_count > 0 && !doc.line(doc.line_count).empty();
}

// The bytes serialize_mission makes (mission_document.h), handed to
// `put(text)` a line and a line end at a time, for a writer that streams them
// instead of holding them all.
template <class Put>
void put_mission_bytes(const MissionDocument& doc, Put&& put) {
    const int count = doc.line_count;
    const bool last_bare = last_line_bare(doc);
    for (int i = 1; i <= count; ++i) {
        put(doc.line(i));
        if (i < count || !last_bare) put(std::string_view("\r\n", 2));
    }
}

} // namespace morvex
