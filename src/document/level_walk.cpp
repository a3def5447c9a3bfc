#include "level_walk.h"

namespace morvex {

std::optional<int> find_level_line(const MissionDocument& doc, std::string_view tag) {
    return detail::walk_level_lines(doc, tag, [](int, std::string_view) { return true; }).level_line;
}

} // namespace morvex
