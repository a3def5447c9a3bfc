#include "number_index.h"

#include <cmath>
#include <limits>

#include "script_format.h"

namespace morvex {

NumberSlot::NumberSlot() = default;
NumberSlot::NumberSlot(const NumberSlot& other)
    : index(other.index ? std::make_unique<LevelNumberIndex>(*other.index) : nullptr) {}
NumberSlot& NumberSlot::operator=(const NumberSlot& other) {
    if (this != &other) index = other.index ? std::make_unique<LevelNumberIndex>(*other.index) : nullptr;
    return *this;
}
NumberSlot::NumberSlot(NumberSlot&& other) noexcept = default;
NumberSlot& NumberSlot::operator=(NumberSlot&& other) noexcept = default;
NumberSlot::~NumberSlot() = default;

namespace {

constexpr double no_number = std::numeric_limits<double>::quiet_NaN();

double value_of(std::string_view line) { return is_numbered_line(line) ? object_number(line) : no_number; }

// The same changes to the program part's plain list of numbers as a
// NumberColumn takes them.
void insert_numbers(std::vector<double>& values, std::size_t at, std::size_t count, double value) {
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), count, value);
}
void insert_numbers(NumberColumn& values, std::size_t at, std::size_t count, double value) {
    values.insert(at, count, value);
}
void erase_number(std::vector<double>& values, std::size_t at) {
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
}
void erase_number(NumberColumn& values, std::size_t at) { values.erase(at); }
void set_number(std::vector<double>& values, std::size_t at, double value) { values[at] = value; }
void set_number(NumberColumn& values, std::size_t at, double value) { values.set(at, value); }

// The highest of a part's numbers as find_highest_number keeps it, counting
// from 0, with the first line carrying it. NaN never counts.
template <class Values>
void recount(const Values& values, int first, HighestNumber& highest) {
    highest.highest = 0;
    highest.holder.reset();
    for (size_t j = 0; j < values.size(); ++j) keep_highest(highest, first + static_cast<int>(j), values[j]);
}

// Line `at` now carries `value`, and was not the holder before.
void offer(HighestNumber& highest, int at, double value) {
    if (value == highest.highest && highest.holder && at < *highest.holder) highest.holder = at;
    else keep_highest(highest, at, value);
}

// The part functions work on a part's numbers line by line when `values` has
// them, and on its highest alone when it is null. False: the highest is lost.
template <class Values>
void part_insert(Values* values, int first, HighestNumber& highest, int p, int k, double value) {
    if (values) insert_numbers(*values, static_cast<size_t>(p - first), static_cast<size_t>(k), value);
    if (highest.holder && *highest.holder >= p) *highest.holder += k;
    if (k > 0) offer(highest, p, value);
}

template <class Values>
bool part_erase(Values* values, int first, HighestNumber& highest, int p) {
    if (values) erase_number(*values, static_cast<size_t>(p - first));
    if (highest.holder == p) {
        if (!values) return false;
        recount(*values, first, highest);
    } else if (highest.holder && *highest.holder > p) {
        *highest.holder -= 1;
    }
    return true;
}

template <class Values>
bool part_set(Values* values, int first, HighestNumber& highest, int i, double value) {
    if (values) set_number(*values, static_cast<size_t>(i - first), value);
    if (highest.holder != i) offer(highest, i, value);
    else if (value >= highest.highest) highest.highest = value;
    else if (!values) return false;
    else recount(*values, first, highest);
    return true;
}

// One part's numbers, line by line from `first`, and its highest from 0.
template <class Values>
std::optional<int> read_part(const MissionDocument& doc, int first, Values& values,
                             HighestNumber& highest, bool& commented) {
    highest = {0, std::nullopt, std::nullopt};
    highest.marker = walk_part(doc, first, [&](int i, double number) {
        values.push_back(number);
        keep_highest(highest, i, number);
    }, &commented);
    return highest.marker;
}

} // namespace

std::unique_ptr<LevelNumberIndex> LevelNumberIndex::build(const MissionDocument& doc, int level_line) {
    auto index = std::make_unique<LevelNumberIndex>();
    index->level_line = level_line;
    LevelNumbers& numbers = index->numbers;
    const auto object_marker = read_part(doc, level_line, index->object_numbers, numbers.objects, index->commented);
    if (!object_marker) return index;
    numbers.program = HighestNumber{};
    const auto program_marker =
        read_part(doc, *object_marker, numbers.program_numbers, *numbers.program, index->commented);
    index->whole = program_marker && *program_marker <= doc.line_count && !index->commented;
    return index;
}

bool LevelNumberIndex::grew(int p, int k, double value, bool marker) {
    if (!whole || p <= level_line) return false;
    int& object_marker = *numbers.objects.marker;
    int& program_marker = *numbers.program->marker;
    if (p > program_marker) return true;
    // A new end marker inside the level cuts it anew.
    if (marker) return false;
    if (p <= object_marker) {
        part_insert(listed_objects(), level_line, numbers.objects, p, k, value);
        object_marker += k;
        if (numbers.program->holder) *numbers.program->holder += k;
    } else {
        part_insert(&numbers.program_numbers, object_marker, *numbers.program, p, k, value);
    }
    program_marker += k;
    return true;
}

static bool has_brace(std::string_view text) {
    // One look at each byte (find_first_of looks each byte up in the set apart).
    for (char c : text)
        if (c == '{' || c == '}') return true;
    return false;
}

bool LevelNumberIndex::inserted(int p, std::string_view text) {
    // A brace in the level changes how the lines after it read.
    if (has_brace(text) && whole && p <= *numbers.program->marker) return false;
    return grew(p, 1, value_of(text), is_end_marker(text));
}

bool LevelNumberIndex::opened(int p, int k) { return grew(p, k, no_number, false); }

bool LevelNumberIndex::removed(int p) {
    if (!whole || p <= level_line) return false;
    int& object_marker = *numbers.objects.marker;
    int& program_marker = *numbers.program->marker;
    if (p > program_marker) return true;
    if (p == object_marker || p == program_marker) return false;
    if (p < object_marker) {
        // Taking a line out of the middle of a big level's numbers costs as much
        // as the rest of a delete: they are let go, and kept only while the
        // highest stays known.
        if (numbers.objects.holder != p) objects_listed = false;
        if (!part_erase(listed_objects(), level_line, numbers.objects, p)) return false;
        object_marker -= 1;
        if (numbers.program->holder) *numbers.program->holder -= 1;
    } else {
        part_erase(&numbers.program_numbers, object_marker, *numbers.program, p);
    }
    program_marker -= 1;
    return true;
}

bool LevelNumberIndex::replaced(int i, std::string_view before, std::string_view after) {
    if (!whole) return false;
    const int object_marker = *numbers.objects.marker;
    const int program_marker = *numbers.program->marker;
    if (i < level_line || i > program_marker) return true;
    if (has_brace(before) || has_brace(after)) return false;
    // The walks look for markers from the line after the header on.
    if (i > level_line && (is_end_marker(before) || is_end_marker(after)))
        return is_end_marker(before) && is_end_marker(after);
    const double value = value_of(after);
    if (i < object_marker) return part_set(listed_objects(), level_line, numbers.objects, i, value);
    return part_set(&numbers.program_numbers, object_marker, *numbers.program, i, value);
}

} // namespace morvex
