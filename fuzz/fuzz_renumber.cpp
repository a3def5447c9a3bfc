// Renumbers arbitrary mission files: the first bytes choose the part, the
// range, the start and the step, the rest is the file. A refused renumbering
// changes nothing; one that goes ahead keeps every reference leading where it
// led and the checker's findings as they were. The plan read the fast way is
// the plan read from the model's references alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check_at.h"
#include "mission_document.h"
#include "renumber.h"
#include "renumber_meaning.h"
#include "script_model.h"

using namespace morvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    RenumberRequest request;
    request.part = static_cast<RenumberPart>(data[0] % 3);
    if (data[1] & 1) request.lines = std::pair{1 + data[1] / 2, 1 + data[1] / 2 + data[2]};
    if (data[3]) request.start = data[3] * 40 + (data[1] >> 4);
    request.step = data[4] % 32;
    request.leave_unknown = data[5] & 1;
    static MissionDocument doc;
    const ReadOutcome outcome = read_mission_bytes(doc, std::string_view(reinterpret_cast<const char*>(data + 6), size - 6));
    if (!outcome.ok()) return 0;
    for (int t = 0; t < level_count; ++t) {
        if (!outcome.levels[static_cast<size_t>(t)]) continue;
        const std::string_view tag = level_tags[static_cast<size_t>(t)];
        auto plan = plan_renumber(doc, tag, request);
        if (!plan) continue;
        // The fast reading of the lines plans byte for byte what the model's references alone plan.
        check(test::fast_plan_differences(doc, ScriptModel::build(doc, tag), request).empty());
        if (plan->refused()) {
            check(plan->rewrites.empty() && plan->text.empty());
            continue;
        }
        if (plan->rewrites.empty()) continue;
        MissionDocument after = doc;
        check(apply_renumber(after, std::move(*plan)));
        check(test::meaning_changes(doc, after, tag).empty());
    }
    return 0;
}
