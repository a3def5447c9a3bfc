#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level.h"

// The kill frenzy generator: writes a complete kill frenzy (its objects and its
// program statements) into the level being edited. Pure: document in, document out.
namespace morvex {

enum class FrenzyStyle : std::uint8_t { powerup = 1, tank = 2 };

// The wizard's answers, with the wizard's defaults.
struct KillFrenzyRequest {
    std::uint8_t kf_type = 1;   // 1 powerup style, 2 tank style
    std::uint8_t weapon = 2;    // powerup type code: 2, 3 or 4; 37 for the tank (unused then)
    std::string xyz = "(0,0,4)"; // "(" X "," Y "," Z ")" exactly as typed
    std::int16_t frenzy_message = 2503;
    std::int16_t frenzy_brief = 1426;
    std::int16_t finished_frenzy = 4000;
    std::int16_t failed_message = 2504;
    std::int32_t score_aim = 1000;
    std::int32_t frenzy_score = 30000;
    std::int16_t time_fin = 20;

    FrenzyStyle style() const { return kf_type == 2 ? FrenzyStyle::tank : FrenzyStyle::powerup; }
};
using kill_frenzy_request = KillFrenzyRequest;

// The values the script derives from the time limit; the game reads all three
// as 16-bit numbers.
struct FrenzyTiming {
    std::int16_t timeout;      // the time limit itself
    std::int16_t ammo;         // time_fin * 25 + 125, the powerup's last field
    std::int16_t survive_time; // timeout * 25, carried by SURVIVE
};
constexpr int lowest_time_limit = -1310;
constexpr int highest_time_limit = 1305;
// Nothing when a derived value would not fit in 16 bits.
std::optional<FrenzyTiming> frenzy_timing(int time_fin);

// How many lines a run adds to the file.
int frenzy_line_count(FrenzyStyle style);

// What the generator tells the status window while it moves lines.
struct FrenzyProgress {
    // The status frame's caption: "Inserting Objects", then "Inserting Program Statements".
    std::function<void(const std::string& caption)> stage;
    // done of total line positions moved; `to_front` asks to bring the window forward.
    std::function<void(int done, int total, bool to_front)> moved;
};

// The numbers a run found and used.
struct FrenzyNumbers {
    int object_marker = 0;   // end marker of the object part, before the run
    int program_marker = 0;  // end marker of the program part, once the object lines are opened
    double first_object = 0;    // number of the first new object
    double first_statement = 0; // number of the first new statement
    std::string player_prefix;  // tank style: the player's number and one blank
};

struct KillFrenzyResult {
    std::optional<std::string> refusal; // why nothing was written
    std::vector<ScannedObject> objects; // the new objects to show, in file order
    FrenzyNumbers numbers;
    bool ok() const { return !refusal; }
};

// Writes the request's kill frenzy into the level at `level.level_line`, keeping
// object_tables naming their lines and registering the new map objects. When a
// precondition fails it returns a refusal and changes nothing.
KillFrenzyResult generate_kill_frenzy(MissionDocument& doc, LevelState& level,
                                      const KillFrenzyRequest& request,
                                      const FrenzyProgress& progress = {});
// The same with the numbers walk_uncommented_level (level_walk.h) gave for
// the level's header line: no comment is open anywhere in the level, so no
// walk looks for one.
KillFrenzyResult generate_kill_frenzy(MissionDocument& doc, LevelState& level, const KillFrenzyRequest& request,
                                      const LevelNumbers& uncommented_numbers);

} // namespace morvex

namespace morvex {

// A whole number typed by the user: optional blanks around it, an optional sign
// and decimal digits, within [lowest, highest]. Nothing otherwise.
std::optional<long long> parse_whole_number(std::string_view text, long long lowest, long long highest);

} // namespace morvex

namespace morvex {

// Why generate_kill_frenzy would refuse the request, or nothing when it would run.
std::optional<std::string> kill_frenzy_refusal(const MissionDocument& doc, const LevelState& level,
                                               const KillFrenzyRequest& request);

} // namespace morvex
