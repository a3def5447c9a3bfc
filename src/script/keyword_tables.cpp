#include "keyword_tables.h"

#include <algorithm>
#include <cstring>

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
    {"PLAYER", {O0, V}, 2, 2},       // the car the player owns; the editor writes 0 for none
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
// success, p3 the jump on failure and p5 a score. No count is given: the
// five are the general form, but lines of four (the editor's own
// "N POWERUP_ON M 0 0 0") are read too, and nothing says the game stops on
// them.
constexpr F car{O, J, J, V, V};           // one object, two jumps
constexpr F car_and_object{O, J, J, O, V};
constexpr F no_object{V, J, J, V, V};
constexpr F briefing{V, J, J, V, M};

constexpr KeywordRule program_rules[] = {
    {"LOCATE", car},
    {"LOCATE_STOPPED", car},
    {"DESTROY", car},
    {"ANSWER", car},
    {"STEAL", car},
    {"SURVIVE", {V, J, V, V, V}},
    {"HUNTON", {O, J, V, O, V}},
    {"HUNTOFF", car},
    {"DUMMYON", car},
    {"DUMMY_DRIVE_ON", car},
    {"SET_NO_COLLIDE", car},
    {"SET_COLLIDE", car},
    {"FREEUP_CAR", car},
    {"LOCK_DOOR", car},
    {"UNLOCK_DOOR", car},
    {"KILL_CAR", car},
    {"EXPLODE_CAR", car},
    {"PED_OUT_OF_CAR", car},
    {"BANK_ROBBERY", car},
    {"START_DRIVER", car_and_object},
    {"SENDTO", {O, J, V, O, V}},
    {"START_HIRED_ESC", {O, J, V, O, V}},
    {"GARAGE_SEND", {O, J, V, O, V}},
    {"END", {V, V, V, V, V}},
    {"MAKEOBJ", car},
    {"DROP_ON", car},
    {"KILL_DROP", car},
    {"KILL_OBJ", car},
    {"OBTAIN", car},
    {"EXPLODE", {O, J, V, V, V}},
    {"PLAIN_EXPL_BUILDING", {O, J, V, V, V}},
    {"EXPL_NO_FIRE", {O, J, V, V, V}},
    {"THROW", car_and_object},
    {"THROW_TO_POINT", car_and_object},
    {"BRIEF", {O0, J, O0, V, M}},  // the target is often 0
    {"P_BRIEF", {O0, J, O0, V, M}},
    {"MOBILE_BRIEF", briefing},
    {"SPEECH_BRIEF", briefing},
    {"MESSAGE_BRIEF", briefing},
    {"FRENZY_BRIEF", briefing},
    {"P_BRIEF_TIMED", briefing},
    {"KF_BRIEF_TIMED", briefing},
    {"KF_BRIEF_GENERAL", briefing},
    {"CANCEL_BRIEFING", {S, J, J, V, V}},
    {"KF_CANCEL_BRIEFING", {S, J, J, V, V}},
    {"KF_CANCEL_GENERAL", {S, J, J, V, V}},
    // On success the game goes to the second value plus the index of the phone answered.
    {"MPHONE", {O, CJ, V, V, V}},
    {"DONOWT", no_object},
    {"DISABLE", car},
    {"ENABLE", car},
    {"DECCOUNT", car},
    {"INCCOUNT", car},
    {"COMPARE", car},
    {"GOTO", car},
    {"CRANE", car_and_object},
    {"PARK", {O, J, O, V, V}},    // the third value is a DUMMY inside the garage
    {"SETBOMB", car},
    {"ARROW", car},
    {"RED_ARROW", car},
    {"ARROWCAR", car},
    {"ARROWPED", car},
    {"RED_ARROWCAR", car},
    {"RED_ARROWPED", car},
    {"ARROW_OFF", no_object},
    {"RED_ARROW_OFF", no_object},
    {"ARMEDMESS", no_object},
    {"DISARMMESS", no_object},
    {"DROP_WANTED_LEVEL", no_object},
    {"FREEZE_ENTER", no_object},
    {"UNFREEZE_ENTER", no_object},
    {"MISSION_END", no_object},
    {"RESET", no_object},
    {"RESET_WITH_BRIEFS", no_object},
    {"KEEP_THIS_PROC", no_object},
    {"ADD_A_LIFE", no_object},
    {"WRECK_CURR_TRAIN", no_object},
    {"EXPL_LAST", no_object},
    {"RESET_KF", no_object},
    {"PED_ON", {O, J, J, V, O0}},  // the fifth, the enemy, when there is one
    {"CAR_ON", car},
    {"PARKED_ON", car},
    {"PARKED_PIXELS_ON", car},
    {"MODEL_FUTURE", car},
    {"HELL_ON", car},
    {"PIXEL_CAR_ON", car},
    {"PED_SENDTO", car_and_object},
    {"WAIT_FOR_PED", car_and_object},
    {"PED_BACK", car_and_object},
    {"SETUP_REPO", car_and_object},
    {"DO_REPO", car},
    {"DO_GTA", car},
    {"START_MODEL", {O, J, J, Om1, V}},
    {"DO_MODEL", {S, J, J, Om1, V}}, // the START_MODEL statement
    {"RETURN_CONTROL", {U, J, J, V, V}},
    {"REMAP_PED", car},
    {"REMAP_CAR", car},
    {"CHECK_CAR", car},
    {"ARE_BOTH_ONSCREEN", car_and_object},
    {"PLAYER_ARE_BOTH_ONSCREEN", car},
    {"GENERAL_ONSCREEN", car},
    {"GOTO_DROPOFF", car},
    {"MODEL_HUNT", car},
    {"STARTUP", car},             // the start TRIGGER
    {"POWERUP_ON", car},
    {"POWERUP_OFF", car},
    {"IS_POWERUP_DONE", car},
    {"STOP_FRENZY", car},
    {"CHANGE_BLOCK", car},
    {"CHANGE_TYPE", car},
    // The fifth names an object only for some new types.
    {"CHANGE_PED_TYPE", {O, J, V, V, U}},
    {"DOOR_ON", car},
    {"DOOR_OFF", car},
    {"OPEN_DOOR", car},
    {"CLOSE_DOOR", car},
    {"GET_DRIVER_INFO", car_and_object},
    {"GET_CAR_INFO", car_and_object},
    {"DELAY_CRIME", {O, J, V, V, V}},
    {"KILL_PED", car},
    {"EXPL_PED", car},
    {"PED_WEAPON", car},
    {"SET_PED_SPEED", car},
    {"PED_POLICE", car},
    {"IS_PED_ARRESTED", car},
    {"DEAD_ARRESTED", car},
    {"IS_PED_STUNNED", car},
    {"IS_PED_IN_CAR", car},
    {"IS_GOAL_DEAD", {O, J, J, Opos, V}},
    {"WAIT_FOR_PLAYER", car},
    {"FREEZE_TIMED", no_object},
    {"KICKSTART", {S, J, J, V, V}},
    {"NEXT_KICK", {S, J, J, S, V}},
    {"KILL_PROCESS", {S, J, J, V, V}},
    {"KILL_SIDE_PROC", {S, J, J, V, V}},
    {"KILL_SPEC_PROC", {S, J, J, V, V}},
    {"SET_KILLTRIG", {O, J, J, S, V}},
    {"SCORE_CHECK", no_object},
    {"FRENZY_SET", {S, J, J, V, V}},
    {"FRENZY_CHECK", no_object},
    {"START_CHOPPER", car_and_object},
    {"BANK_ALARM_ON", {V, J, V, O, V}},
    {"BANK_ALARM_OFF", car},
    {"IS_PLAYER_ON_TRAIN", car},
    {"WRECK_A_TRAIN", car},
    {"INC_HEADS", no_object},
    {"IS_A_TRAIN_WRECKED", no_object},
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

// A text of up to eight bytes as a word, from overlapping loads of fixed
// size: every byte is read, none past the end, and two texts of the same
// length give the same word only when they are the same text.
std::uint64_t word_key(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return static_cast<std::uint64_t>(word);
    };
    if (n >= 8) return load(p, std::uint64_t{});
    if (n >= 4) return load(p, std::uint32_t{}) | load(p + n - 4, std::uint32_t{}) << 32;
    if (n >= 1) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
        return byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
    }
    return 0;
}

// An open-addressing table of a part's keywords: a keyword is looked up for
// every line of a level. Each slot keeps the keyword's length and its bytes
// packed into two words (word_key), so that a lookup hashes and compares a
// few loads instead of calling on memcmp; only a keyword of more than 16
// bytes compares its middle bytes too.
class Index {
public:
    template <std::size_t N>
    explicit Index(const KeywordRule (&rules)[N]) {
        static_assert(N * 2 < slots, "the table keeps half its slots free");
        for (const KeywordRule& rule : rules) {
            const Key key = key_of(rule.keyword);
            std::size_t at = hash(key);
            while (slots_[at].rule) at = (at + 1) % slots;
            slots_[at] = {key, &rule};
        }
    }
    const KeywordRule* find(std::string_view keyword) const {
        if (keyword.empty() || keyword.size() > 32) return nullptr;
        const Key key = key_of(keyword);
        for (std::size_t at = hash(key); slots_[at].rule; at = (at + 1) % slots) {
            const Slot& slot = slots_[at];
            if (slot.key == key && (keyword.size() <= 16 || slot.rule->keyword == keyword)) return slot.rule;
        }
        return nullptr;
    }

private:
    static constexpr std::size_t slots = 512;
    struct Key {
        std::uint64_t head = 0, tail = 0; // the first and the last (up to) eight bytes
        std::size_t size = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        const KeywordRule* rule = nullptr;
    };
    // Two texts of the same length up to 16 bytes have the same key only when
    // they are the same text.
    static Key key_of(std::string_view k) {
        const std::size_t n = k.size();
        const std::uint64_t head = word_key({k.data(), std::min<std::size_t>(n, 8)});
        return {head, n > 8 ? word_key({k.data() + n - 8, 8}) : head, n};
    }
    static std::size_t hash(const Key& key) {
        return static_cast<std::size_t>(((key.head ^ (key.tail >> 7) ^ key.size) * 0x9E3779B97F4A7C15ull) >> 55) % slots;
    }
    std::array<Slot, slots> slots_{};
};

} // namespace

const KeywordRule* keyword_rule(TablePart part, std::string_view keyword) {
    static const Index objects(object_rules);
    static const Index program(program_rules);
    return (part == TablePart::objects ? objects : program).find(keyword);
}

RuleList keyword_rules(TablePart part) {
    if (part == TablePart::objects) return {object_rules, std::size(object_rules)};
    return {program_rules, std::size(program_rules)};
}

} // namespace morvex
