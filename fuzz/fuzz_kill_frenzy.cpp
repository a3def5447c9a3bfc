// Writes kill frenzies into arbitrary mission files: the first bytes choose the
// request, the rest is the file. A refused run must leave every line as it was;
// a finished one keeps every table entry naming a line of its kind and adds
// exactly the style's number of lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check_at.h"
#include "line_kinds.h"
#include "kill_frenzy.h"
#include "level.h"
#include "mission_document.h"
#include "script_format.h"

using namespace morvex;

namespace {

KillFrenzyRequest request_from(const uint8_t* head) {
    KillFrenzyRequest request;
    request.kf_type = (head[0] & 1) ? 2 : 1;
    request.weapon = static_cast<std::uint8_t>(2 + head[1] % 3);
    std::int16_t time = 0;
    std::memcpy(&time, head + 2, sizeof time);
    request.time_fin = time;
    std::int32_t score = 0;
    std::memcpy(&score, head + 4, sizeof score);
    request.score_aim = score;
    const char* positions[] = {"(0,0,4)", "(255,255,0)", "(x,,)", "(-3,1E9,4)", "( 7 , 8 ,9)", "()"};
    request.xyz = positions[head[8] % 6];
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t head_size = 9;
    if (size < head_size) return 0;
    static MissionDocument doc;
    const KillFrenzyRequest request = request_from(data);
    const std::string_view bytes(reinterpret_cast<const char*>(data + head_size), size - head_size);
    ReadOutcome outcome = read_mission_bytes(doc, bytes);
    if (!outcome.ok()) return 0;
    for (int t = 0; t < level_count; ++t) {
        if (!outcome.levels[static_cast<size_t>(t)]) continue;
        LevelScan scan = scan_level(doc, level_tags[static_cast<size_t>(t)]);
        if (!scan.level_line) continue;
        LevelState level = loaded_level(std::string(level_tags[static_cast<size_t>(t)]), scan);
        const int lines_before = doc.line_count;
        const std::string before = serialize_mission(doc);
        KillFrenzyResult result = generate_kill_frenzy(doc, level, request);
        if (!result.ok()) {
            check(doc.line_count == lines_before);
            check(serialize_mission(doc) == before);
            continue;
        }
        check(doc.line_count == lines_before + frenzy_line_count(request.style()));
        check(doc.line_count <= line_limit);
        const auto kinds = line_kinds(doc);
        for (ObjectKind kind : object_kinds)
            for (int line : level.object_tables.of(kind))
                if (line <= lines_before) check(kinds[static_cast<size_t>(line)] == kind);
        for (const ScannedObject& object : result.objects)
            check(kinds[static_cast<size_t>(object.line)] == object.kind);
    }
    return 0;
}
