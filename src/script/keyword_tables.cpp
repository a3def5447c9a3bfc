#include "keyword_tables.h"

#include <unordered_map>

namespace morvex {

namespace {

constexpr FieldRule V = FieldRule::value;
constexpr FieldRule M = FieldRule::message;
constexpr FieldRule U = FieldRule::unknown;
constexpr FieldRule O = FieldRule::object;
constexpr FieldRule O0 = FieldRule::object_or_zero;
constexpr FieldRule Om1 = FieldRule::object_or_minus1;
constexpr FieldRule Opos = FieldRule::object_if_positive;
constexpr FieldRule Orand = FieldRule::object_or_random;
constexpr FieldRule S = FieldRule::statement;
constexpr FieldRule J = FieldRule::jump;
constexpr FieldRule CJ = FieldRule::computed_jump;

using F = std::array<FieldRule, most_fields>;
constexpr F unknown_fields{U, U, U, U, U};

// Object lines: N [1] (x,y,z) KEYWORD p1 p2 [p3 p4 p5]. A count of 0 is one
// nobody has written down.
constexpr KeywordRule object_rules[] = {
    {"CAR", {V, V}, 2, 2},
    {"PED", {V, V, V, Orand}, 3, 4}, // the fourth, the enemy, only for following ped types
    {"OBJECT", {V, V}, 2, 2},
    {"PLAYER", {O, V}, 2, 2},        // the car the player owns
    {"DRIVER", {V, O}, 2, 2},
    {"PARKED", {V, V}, 2, 2},
    {"MODEL", unknown_fields},
    {"TELEPHONE", {V, V}, 2, 2},
    {"TRIGGER", {S, V}, 2, 2},
    {"DOOR", {V, V, V}, 3, 3},
    {"TARGET", {V, V}, 2, 2},
    {"FUTURE", {V, V}, 2, 2},
    {"COUNTER", {V, V}, 2, 2},
    {"CRANE", {V, V}, 2, 2},
    {"CLOCK", unknown_fields},
    {"DUMMY", {V, V}, 2, 2},
    {"SPRAY", {V, V}, 2, 2},
    {"BARRIER", {V, V, V}, 3, 3},
    {"ESCORT", unknown_fields},
    {"ESCORTED", unknown_fields},
    {"CARBOMB", {V, V}, 2, 2},
    {"BOMBSHOP", {V, V}, 2, 2},
    {"STOPPED", {V, V}, 2, 2},
    {"INIT", unknown_fields},
    {"FUTUREPED", {V, V}, 2, 2},
    {"CARTRIGGER", {S, O}, 2, 2},
    {"FUTUREDROP", unknown_fields},
    {"HELLS", {V, V}, 2, 2},
    {"DRIVER_PARK", {V, V}, 2, 2},
    {"FUTURECAR", {V, V}, 2, 2},
    {"ONETRIGGER", {O, V, O}, 3, 3}, // its first value names a door
    {"MODEL_BARRIER", {V, V, V, V}, 4, 4},
    {"MOVING_TRIG", {O, V, V}, 3, 3},
    {"SPECIFIC_BARR", {V, V, V, O, V}, 5, 5},
    {"MPHONES", {S, V}, 2, 2},       // the MPHONE statement, as the game's own levels use it
    {"MODEL_DOOR", {V, V, V, V, V}, 5, 5},
    {"GTA_DEMAND", {V, V, V, V}, 4, 4}, // the crane is an index in declaration order, not a line
    {"MY_MODEL", unknown_fields},
    {"BOMBSHOP_COST", {V, V}, 2, 2},
    {"PHONE_TOGG", {O, V}, 2, 2},
    {"SPECIFIC_DOOR", {V, V, V, O, V}, 5, 5},
    {"TARGET_SCORE", {V, V}, 2, 2},
    {"DUM_MISSION_TRIG", {S, V, O}, 3, 3},
    {"CORRECT_MOD_TRIG", {S, V, V}, 3, 3},
    {"CORRECT_CAR_TRIG", {S, V, O}, 3, 3},
    {"CLOCK_START", unknown_fields},
    {"CLOCK_STOP", unknown_fields},
    {"MIDPOINT_MULTI", {O, V}, 2, 2},
    {"MID_MULTI_SETUP", {O, V}, 2, 2},
    {"FINAL_MULTI", {V, V}, 2, 2},
    {"POWERUP", {V, V}, 2, 2},
    {"BLOCK_INFO", {V, V}, 2, 2},
    {"SPECIFIC_DOOR_BOMB", {V, V, V, O}, 4, 4},
    {"MOVING_TRIG_HIRED", unknown_fields, 2, 2},
    {"SETUP_SPEED", {V, V}, 2, 2},
    {"CARBOMB_TRIG", {O, S}, 2, 2},  // the car first, then the statement
    {"DAMAGE_TRIG", {S, V}, 2, 2},
    {"GUN_TRIG", {S, V}, 2, 2},
    {"GUN_SCREEN_TRIG", {S, O}, 2, 2},
    {"CARDESTROY_TRIG", {S, V, O}, 3, 3},
    {"CARWAIT_TRIG", {S, O}, 2, 2},
    {"PEDCAR_TRIG", {S, O, O}, 3, 3},
    {"CANNON_START", {V, V}, 2, 2},
    {"DUM_PED_BLOCK_TRIG", {S, V, O}, 3, 3},
    {"PARKED_PIXELS", {V, V}, 2, 2},
    {"CHOPPER_ENDPOINT", {V, V}, 2, 2},
    {"MISSION_COUNTER", {V, V}, 2, 2},
    {"SECRET_MISSION_COUNTER", {V, V}, 2, 2},
    {"MISSION_TOTAL", {V, V}, 2, 2},
    {"CARSTUCK_TRIG", unknown_fields},
    {"BASIC_BARRIER", {V, V, V}, 3, 3},
    {"ALT_DAMAGE_TRIG", unknown_fields},
};

// Statement lines: [N] KEYWORD p1 p2 p3 p4 p5, as a rule p2 the jump on
// success, p3 the jump on failure and p5 a score.
constexpr F car{O, J, J, V, V};           // one object, two jumps
constexpr F car_and_object{O, J, J, O, V};
constexpr F no_object{V, J, J, V, V};
constexpr F briefing{V, J, J, V, M};

constexpr KeywordRule program_rules[] = {
    {"LOCATE", car, 5, 5},
    {"LOCATE_STOPPED", car, 5, 5},
    {"DESTROY", car, 5, 5},
    {"ANSWER", car, 5, 5},
    {"STEAL", car, 5, 5},
    {"SURVIVE", {V, J, V, V, V}, 5, 5},
    {"HUNTON", {O, J, V, O, V}, 5, 5},
    {"HUNTOFF", car, 5, 5},
    {"DUMMYON", car, 5, 5},
    {"DUMMY_DRIVE_ON", car, 5, 5},
    {"SET_NO_COLLIDE", car, 5, 5},
    {"SET_COLLIDE", car, 5, 5},
    {"FREEUP_CAR", car, 5, 5},
    {"LOCK_DOOR", car, 5, 5},
    {"UNLOCK_DOOR", car, 5, 5},
    {"KILL_CAR", car, 5, 5},
    {"EXPLODE_CAR", car, 5, 5},
    {"PED_OUT_OF_CAR", car, 5, 5},
    {"BANK_ROBBERY", car, 5, 5},
    {"START_DRIVER", car_and_object, 5, 5},
    {"SENDTO", {O, J, V, O, V}, 5, 5},
    {"START_HIRED_ESC", {O, J, V, O, V}, 5, 5},
    {"GARAGE_SEND", {O, J, V, O, V}, 5, 5},
    {"END", {V, V, V, V, V}, 5, 5},
    {"MAKEOBJ", car, 5, 5},
    {"DROP_ON", car, 5, 5},
    {"KILL_DROP", car, 5, 5},
    {"KILL_OBJ", car, 5, 5},
    {"OBTAIN", car, 5, 5},
    {"EXPLODE", {O, J, V, V, V}, 5, 5},
    {"PLAIN_EXPL_BUILDING", {O, J, V, V, V}, 5, 5},
    {"EXPL_NO_FIRE", {O, J, V, V, V}, 5, 5},
    {"THROW", car_and_object, 5, 5},
    {"THROW_TO_POINT", car_and_object, 5, 5},
    {"BRIEF", {O0, J, O0, V, M}, 5, 5},  // the target is often 0
    {"P_BRIEF", {O0, J, O0, V, M}, 5, 5},
    {"MOBILE_BRIEF", briefing, 5, 5},
    {"SPEECH_BRIEF", briefing, 5, 5},
    {"MESSAGE_BRIEF", briefing, 5, 5},
    {"FRENZY_BRIEF", briefing, 5, 5},
    {"P_BRIEF_TIMED", briefing, 5, 5},
    {"KF_BRIEF_TIMED", briefing, 5, 5},
    {"KF_BRIEF_GENERAL", briefing, 5, 5},
    {"CANCEL_BRIEFING", {S, J, J, V, V}, 5, 5},
    {"KF_CANCEL_BRIEFING", {S, J, J, V, V}, 5, 5},
    {"KF_CANCEL_GENERAL", {S, J, J, V, V}, 5, 5},
    // On success the game goes to the second value plus the index of the phone answered.
    {"MPHONE", {O, CJ, V, V, V}, 5, 5},
    {"DONOWT", no_object, 5, 5},
    {"DISABLE", car, 5, 5},
    {"ENABLE", car, 5, 5},
    {"DECCOUNT", car, 5, 5},
    {"INCCOUNT", car, 5, 5},
    {"COMPARE", car, 5, 5},
    {"GOTO", car, 5, 5},
    {"CRANE", car_and_object, 5, 5},
    {"PARK", {O, J, O, V, V}, 5, 5},    // the third value is a DUMMY inside the garage
    {"SETBOMB", car, 5, 5},
    {"ARROW", car, 5, 5},
    {"RED_ARROW", car, 5, 5},
    {"ARROWCAR", car, 5, 5},
    {"ARROWPED", car, 5, 5},
    {"RED_ARROWCAR", car, 5, 5},
    {"RED_ARROWPED", car, 5, 5},
    {"ARROW_OFF", no_object, 5, 5},
    {"RED_ARROW_OFF", no_object, 5, 5},
    {"ARMEDMESS", no_object, 5, 5},
    {"DISARMMESS", no_object, 5, 5},
    {"DROP_WANTED_LEVEL", no_object, 5, 5},
    {"FREEZE_ENTER", no_object, 5, 5},
    {"UNFREEZE_ENTER", no_object, 5, 5},
    {"MISSION_END", no_object, 5, 5},
    {"RESET", no_object, 5, 5},
    {"RESET_WITH_BRIEFS", no_object, 5, 5},
    {"KEEP_THIS_PROC", no_object, 5, 5},
    {"ADD_A_LIFE", no_object, 5, 5},
    {"WRECK_CURR_TRAIN", no_object, 5, 5},
    {"EXPL_LAST", no_object, 5, 5},
    {"RESET_KF", no_object, 5, 5},
    {"PED_ON", {O, J, J, V, O0}, 5, 5},  // the fifth, the enemy, when there is one
    {"CAR_ON", car, 5, 5},
    {"PARKED_ON", car, 5, 5},
    {"PARKED_PIXELS_ON", car, 5, 5},
    {"MODEL_FUTURE", car, 5, 5},
    {"HELL_ON", car, 5, 5},
    {"PIXEL_CAR_ON", car, 5, 5},
    {"PED_SENDTO", car_and_object, 5, 5},
    {"WAIT_FOR_PED", car_and_object, 5, 5},
    {"PED_BACK", car_and_object, 5, 5},
    {"SETUP_REPO", car_and_object, 5, 5},
    {"DO_REPO", car, 5, 5},
    {"DO_GTA", car, 5, 5},
    {"START_MODEL", {O, J, J, Om1, V}, 5, 5},
    {"DO_MODEL", {S, J, J, Om1, V}, 5, 5}, // the START_MODEL statement
    {"RETURN_CONTROL", {U, J, J, V, V}, 5, 5},
    {"REMAP_PED", car, 5, 5},
    {"REMAP_CAR", car, 5, 5},
    {"CHECK_CAR", car, 5, 5},
    {"ARE_BOTH_ONSCREEN", car_and_object, 5, 5},
    {"PLAYER_ARE_BOTH_ONSCREEN", car, 5, 5},
    {"GENERAL_ONSCREEN", car, 5, 5},
    {"GOTO_DROPOFF", car, 5, 5},
    {"MODEL_HUNT", car, 5, 5},
    {"STARTUP", car, 5, 5},             // the start TRIGGER
    {"POWERUP_ON", car, 5, 5},
    {"POWERUP_OFF", car, 5, 5},
    {"IS_POWERUP_DONE", car, 5, 5},
    {"STOP_FRENZY", car, 5, 5},
    {"CHANGE_BLOCK", car, 5, 5},
    {"CHANGE_TYPE", car, 5, 5},
    // The fifth names an object only for some new types.
    {"CHANGE_PED_TYPE", {O, J, V, V, U}, 5, 5},
    {"DOOR_ON", car, 5, 5},
    {"DOOR_OFF", car, 5, 5},
    {"OPEN_DOOR", car, 5, 5},
    {"CLOSE_DOOR", car, 5, 5},
    {"GET_DRIVER_INFO", car_and_object, 5, 5},
    {"GET_CAR_INFO", car_and_object, 5, 5},
    {"DELAY_CRIME", {O, J, V, V, V}, 5, 5},
    {"KILL_PED", car, 5, 5},
    {"EXPL_PED", car, 5, 5},
    {"PED_WEAPON", car, 5, 5},
    {"SET_PED_SPEED", car, 5, 5},
    {"PED_POLICE", car, 5, 5},
    {"IS_PED_ARRESTED", car, 5, 5},
    {"DEAD_ARRESTED", car, 5, 5},
    {"IS_PED_STUNNED", car, 5, 5},
    {"IS_PED_IN_CAR", car, 5, 5},
    {"IS_GOAL_DEAD", {O, J, J, Opos, V}, 5, 5},
    {"WAIT_FOR_PLAYER", car, 5, 5},
    {"FREEZE_TIMED", no_object, 5, 5},
    {"KICKSTART", {S, J, J, V, V}, 5, 5},
    {"NEXT_KICK", {S, J, J, S, V}, 5, 5},
    {"KILL_PROCESS", {S, J, J, V, V}, 5, 5},
    {"KILL_SIDE_PROC", {S, J, J, V, V}, 5, 5},
    {"KILL_SPEC_PROC", {S, J, J, V, V}, 5, 5},
    {"SET_KILLTRIG", {O, J, J, S, V}, 5, 5},
    {"SCORE_CHECK", no_object, 5, 5},
    {"FRENZY_SET", {S, J, J, V, V}, 5, 5},
    {"FRENZY_CHECK", no_object, 5, 5},
    {"START_CHOPPER", car_and_object, 5, 5},
    {"BANK_ALARM_ON", {V, J, V, O, V}, 5, 5},
    {"BANK_ALARM_OFF", car, 5, 5},
    {"IS_PLAYER_ON_TRAIN", car, 5, 5},
    {"WRECK_A_TRAIN", car, 5, 5},
    {"INC_HEADS", no_object, 5, 5},
    {"IS_A_TRAIN_WRECKED", no_object, 5, 5},
    // In the game, but what their values mean nobody has written down.
    {"KF_PROCESS", unknown_fields},
    {"WAIT_FOR_PLAYERS", unknown_fields},
    {"DRIVEON", unknown_fields},
    {"ESCORT", unknown_fields},
    {"CHECK_PEDBACK", unknown_fields},
    {"DUMMY_OFF", unknown_fields},
    {"XXXX", unknown_fields},
    {"DRIVE_BY", unknown_fields},
    {"DRIVE_BY_OFF", unknown_fields},
    {"PLAYER_DRIVE_BY", unknown_fields},
    {"PLAYER_DRIVE_BY_OFF", unknown_fields},
};

using Index = std::unordered_map<std::string_view, const KeywordRule*>;

template <std::size_t N>
Index index_of(const KeywordRule (&rules)[N]) {
    Index index;
    index.reserve(N * 2);
    for (const KeywordRule& rule : rules) index.emplace(rule.keyword, &rule);
    return index;
}

} // namespace

const KeywordRule* keyword_rule(TablePart part, std::string_view keyword) {
    static const Index objects = index_of(object_rules);
    static const Index program = index_of(program_rules);
    const Index& index = part == TablePart::objects ? objects : program;
    const auto found = index.find(keyword);
    return found == index.end() ? nullptr : found->second;
}

RuleList keyword_rules(TablePart part) {
    if (part == TablePart::objects) return {object_rules, std::size(object_rules)};
    return {program_rules, std::size(program_rules)};
}

} // namespace morvex
