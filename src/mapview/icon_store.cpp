#include "icon_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "map_geometry.h"

namespace morvex {

namespace {

constexpr int far_off = 10'000'000; // pixels at any zoom
constexpr int far_off_quarter = 4 * far_off;

int zoom_shift(int zoom) { return zoom == 4 ? 0 : zoom == 2 ? 1 : 2; }

int tile_of(int map_pixel, int zoom) {
    if (map_pixel < 0) return 0;
    return std::min(map_pixel / (IconStore::tile_pixels * zoom), IconStore::tile_side - 1);
}

// Capacity for `wanted` entries: grown to it, or cut down to it when it holds
// more than twice that.
template <class T>
void fit_capacity(std::vector<T>& entries, std::size_t wanted) {
    wanted = std::max(wanted, entries.size());
    if (entries.capacity() >= wanted && entries.capacity() / 2 <= wanted) return;
    std::vector<T> fitted;
    fitted.reserve(wanted);
    fitted.insert(fitted.end(), entries.begin(), entries.end());
    entries.swap(fitted);
}

} // namespace

int IconStore::pixel_at(int quarter, int zoom) {
    // An arithmetic shift rounds down, negatives included.
    return std::clamp(quarter >> zoom_shift(zoom), -far_off, far_off);
}

int IconStore::quarter_pixel(double twips) {
    const double pixels = std::floor(twips * 4 / twips_per_pixel);
    if (!(pixels > -far_off_quarter)) return -far_off_quarter; // NaN included
    if (pixels > far_off_quarter) return far_off_quarter;
    return static_cast<int>(pixels);
}

IconStore::IconStore(const std::array<IconSize, kind_count>& sizes) : sizes_(sizes) {
    for (const IconSize& s : sizes) {
        reach_.width = std::max(reach_.width, s.width);
        reach_.height = std::max(reach_.height, s.height);
    }
}

void IconStore::clear() {
    for (auto& list : by_kind_) list.clear();
    twips_apart_.clear();
    for (auto& t : tiles_) t.clear();
    stack_.clear();
    stack_holes_ = 0;
}

void IconStore::reserve(const std::array<std::size_t, kind_count>& counts) {
    // An insert or a kill frenzy after the load places a few icons more; the
    // room over keeps them from doubling the lists.
    auto with_room = [](std::size_t n) { return n + n / 32 + 32; };
    std::size_t total = 0;
    for (ObjectKind k : object_kinds) {
        const std::size_t n = counts[kind_slot(k)];
        total += std::max(n, of(k).size());
        fit_capacity(of(k), with_room(n));
    }
    fit_capacity(stack_, with_room(total));
}

int IconStore::slot_of(ObjectKind kind, int index) const {
    if (index < 1 || index > count(kind)) return -1;
    return slot_named(kind, index - 1);
}

const IconStore::Icon* IconStore::find(ObjectKind kind, int index) const {
    const int s = slot_of(kind, index);
    return s < 0 ? nullptr : &at(s);
}

namespace {

constexpr double quarter_twips = twips_per_pixel / 4;

// Whether the twips are the quarter pixel's own, to the bit.
bool whole_quarter(double twips, int quarter) {
    return static_cast<double>(quarter) * quarter_twips == twips && !std::signbit(twips);
}

bool short_quarter(int quarter) {
    return quarter >= std::numeric_limits<std::int16_t>::min() && quarter <= std::numeric_limits<std::int16_t>::max();
}

std::int16_t held_quarter(int quarter) {
    return static_cast<std::int16_t>(std::clamp<int>(quarter, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

} // namespace

void IconStore::put(int s, double x, double y) {
    Icon& icon = slot(s);
    const int qx = quarter_pixel(x);
    const int qy = quarter_pixel(y);
    icon.quarter_x = held_quarter(qx);
    icon.quarter_y = held_quarter(qy);
    const bool apart = !whole_quarter(x, qx) || !whole_quarter(y, qy) || !short_quarter(qx) || !short_quarter(qy);
    if (apart) twips_apart_[s] = Apart{Twips{x, y}, qx, qy};
    else if (icon.twips_apart) twips_apart_.erase(s);
    icon.twips_apart = apart;
}

IconStore::Twips IconStore::twips(const Icon& icon) const {
    if (icon.twips_apart) return twips_apart_.at(slot_of(icon)).twips;
    return {icon.quarter_x * quarter_twips, icon.quarter_y * quarter_twips};
}

int IconStore::left(const Icon& icon, int zoom) const {
    return pixel_at(icon.twips_apart ? twips_apart_.at(slot_of(icon)).quarter_x : icon.quarter_x, zoom);
}

int IconStore::top(const Icon& icon, int zoom) const {
    return pixel_at(icon.twips_apart ? twips_apart_.at(slot_of(icon)).quarter_y : icon.quarter_y, zoom);
}

void IconStore::renumber(ObjectKind kind, int position, int delta) {
    // Slots of the kind from the position on are the numbers in [first, end);
    // a hole (-1) lies below them. One compare a slot, with no branch.
    const int first = slot_named(kind, position);
    const auto span = static_cast<unsigned>(1 << index_bits) - static_cast<unsigned>(position);
    auto follow = [first, span, delta](int& s) {
        s += static_cast<int>(static_cast<unsigned>(s - first) < span) * delta;
    };
    for (int& s : stack_) follow(s);
    for (auto& t : tiles_)
        for (int& s : t) follow(s);
    if (twips_apart_.empty()) return;
    std::unordered_map<int, Apart> moved;
    moved.reserve(twips_apart_.size());
    for (const auto& [kept, apart] : twips_apart_) {
        int s = kept;
        follow(s);
        moved.emplace(s, apart);
    }
    twips_apart_.swap(moved);
}

void IconStore::place(ObjectKind kind, int index, double x, double y) {
    if (index < 1 || index > line_limit) return;
    auto& list = of(kind);
    while (count(kind) < index) {
        list.emplace_back().kind = static_cast<std::uint32_t>(kind);
        const int s = slot_named(kind, count(kind) - 1);
        // The icon asked for (as a rule the one after the last) is made where
        // it goes, shown, on top: a level's load places every icon so.
        if (count(kind) == index) {
            put(s, x, y);
            slot(s).visible = true;
        }
        push_on_top(s);
        enter_tile(s);
    }
    const int s = slot_named(kind, index - 1);
    slot(s).visible = true;
    move(kind, index, x, y);
    to_front(s);
}

void IconStore::insert_hidden(ObjectKind kind, int index) {
    auto& list = of(kind);
    if (index < 1 || index > count(kind)) return;
    renumber(kind, index - 1, 1);
    Icon fresh;
    fresh.kind = static_cast<std::uint32_t>(kind);
    list.insert(list.begin() + (index - 1), fresh);
    const int s = slot_named(kind, index - 1);
    push_on_top(s);
    enter_tile(s);
}

void IconStore::remove(ObjectKind kind, int index) {
    const int s = slot_of(kind, index);
    if (s < 0) return;
    leave_tile(s, tile_index(at(s)));
    leave_stack(s);
    if (at(s).twips_apart) twips_apart_.erase(s);
    auto& list = of(kind);
    list.erase(list.begin() + (index - 1));
    // As a rule (an Undo of an insert) no icon of the kind comes after it.
    if (index <= count(kind)) renumber(kind, index, -1);
    close_stack_holes();
}

void IconStore::move(ObjectKind kind, int index, double x, double y) {
    const int s = slot_of(kind, index);
    if (s < 0) return;
    const std::uint32_t was = tile_index(at(s));
    put(s, x, y);
    if (tile_index(at(s)) == was) return;
    leave_tile(s, was);
    enter_tile(s);
}

void IconStore::bring_to_front(ObjectKind kind, int index) {
    const int s = slot_of(kind, index);
    if (s >= 0) to_front(s);
}

void IconStore::set_kind_visible(ObjectKind kind, bool visible) {
    for (int i = 1; i <= count(kind); ++i) {
        const int s = slot_named(kind, i - 1);
        slot(s).visible = visible;
        to_front(s);
    }
}

void IconStore::show_kinds(const std::array<bool, kind_count>& shown) {
    for (ObjectKind k : object_kinds)
        for (Icon& icon : of(k)) icon.visible = shown[kind_slot(k)];
}

bool IconStore::first_refusal(ObjectKind kind, int index) {
    const int s = slot_of(kind, index);
    if (s < 0 || slot(s).refusal_told) return false;
    slot(s).refusal_told = true;
    return true;
}

PixelBox IconStore::box(const Icon& icon, int zoom) const {
    const IconSize s = sizes_[kind_slot(icon.object_kind())];
    const int l = left(icon, zoom);
    const int t = top(icon, zoom);
    return {l, t, l + s.width, t + s.height};
}

// -- Stacking order.
void IconStore::push_on_top(int s) {
    slot(s).order = static_cast<std::uint32_t>(stack_.size());
    stack_.push_back(s);
}

void IconStore::leave_stack(int s) {
    stack_[slot(s).order] = -1;
    ++stack_holes_;
}

void IconStore::to_front(int s) {
    if (static_cast<std::size_t>(slot(s).order) + 1 == stack_.size()) return;
    leave_stack(s);
    push_on_top(s);
    close_stack_holes();
}

// The holes left behind are closed now and then in one pass that keeps the order.
void IconStore::close_stack_holes() {
    if (stack_holes_ < 4096 || stack_holes_ * 2 < stack_.size()) return;
    std::size_t kept = 0;
    for (const int s : stack_) {
        if (s < 0) continue;
        slot(s).order = static_cast<std::uint32_t>(kept);
        stack_[kept++] = s;
    }
    stack_.resize(kept);
    stack_holes_ = 0;
}

// -- Tiles. A tile is 64 pixels at 400 %, so an icon's tile is one at every zoom.
// Quarter pixels held within 16 bits lie in the edge tiles as the ones they
// stand for do.
std::uint32_t IconStore::tile_index(const Icon& icon) {
    return static_cast<std::uint32_t>(tile_of(icon.quarter_y, 4) * tile_side + tile_of(icon.quarter_x, 4));
}

void IconStore::enter_tile(int s) { tiles_[tile_index(at(s))].push_back(s); }

void IconStore::leave_tile(int s, std::uint32_t tile) {
    std::vector<int>& t = tiles_[tile];
    // Looked for from the end: the icon that moves is as a rule one placed lately.
    *std::find(t.rbegin(), t.rend(), s) = t.back();
    t.pop_back();
}

// The tiles that may hold icons over the map-pixel areas (with their borders),
// each once, into `tiles_seen_`.
void IconStore::tiles_over(const std::vector<PixelBox>& areas, int zoom) const {
    tiles_seen_.clear();
    for (const PixelBox& m : areas)
        for (int ty = tile_of(m.top - reach_.height, zoom); ty <= tile_of(m.bottom, zoom); ++ty)
            for (int tx = tile_of(m.left - reach_.width, zoom); tx <= tile_of(m.right, zoom); ++tx)
                tiles_seen_.push_back(ty * tile_side + tx);
    std::sort(tiles_seen_.begin(), tiles_seen_.end());
    tiles_seen_.erase(std::unique(tiles_seen_.begin(), tiles_seen_.end()), tiles_seen_.end());
}

std::optional<std::pair<ObjectKind, int>> IconStore::hit(int x, int y, int zoom) const {
    tiles_over({PixelBox{x, y, x + 1, y + 1}}, zoom);
    const Icon* best = nullptr;
    for (const int t : tiles_seen_)
        for (const int s : tiles_[static_cast<std::size_t>(t)]) {
            const Icon& icon = at(s);
            if (icon.visible && (!best || icon.order > best->order) && box(icon, zoom).contains(x, y))
                best = &icon;
        }
    if (!best) return std::nullopt;
    return std::make_pair(best->object_kind(), index_of(*best));
}

// A paint over more than this share of the icons walks the whole stack, which
// is in order already, rather than collecting and sorting them.
constexpr std::size_t whole_stack_share = 4;

const std::vector<int>& IconStore::over(const std::vector<PixelBox>& areas, int zoom) const {
    collected_.clear();
    tiles_over(areas, zoom);
    std::size_t listed = 0;
    for (const int t : tiles_seen_) listed += tiles_[static_cast<std::size_t>(t)].size();
    if (listed * whole_stack_share > stack_.size() - stack_holes_) return stack_;
    for (const int t : tiles_seen_)
        collected_.insert(collected_.end(), tiles_[static_cast<std::size_t>(t)].begin(),
                          tiles_[static_cast<std::size_t>(t)].end());
    std::sort(collected_.begin(), collected_.end(), [this](int a, int b) { return at(a).order < at(b).order; });
    return collected_;
}

} // namespace morvex
