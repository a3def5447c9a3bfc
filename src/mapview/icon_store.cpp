#include "icon_store.h"

#include <algorithm>
#include <cmath>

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
    slots_.clear();
    twips_apart_.clear();
    free_slots_.clear();
    for (auto& list : by_kind_) list.clear();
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
    fit_capacity(slots_, with_room(total));
    fit_capacity(stack_, with_room(total));
}

int IconStore::slot_of(ObjectKind kind, int index) const {
    if (index < 1 || index > count(kind)) return -1;
    return of(kind)[static_cast<std::size_t>(index - 1)];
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

} // namespace

void IconStore::put(int s, double x, double y) {
    Icon& icon = slot(s);
    icon.quarter_x = quarter_pixel(x);
    icon.quarter_y = quarter_pixel(y);
    const bool apart = !whole_quarter(x, icon.quarter_x) || !whole_quarter(y, icon.quarter_y);
    if (apart) twips_apart_[s] = Twips{x, y};
    else if (icon.twips_apart) twips_apart_.erase(s);
    icon.twips_apart = apart;
}

IconStore::Twips IconStore::twips(const Icon& icon) const {
    if (icon.twips_apart) return twips_apart_.at(static_cast<int>(&icon - slots_.data()));
    return {icon.quarter_x * quarter_twips, icon.quarter_y * quarter_twips};
}

int IconStore::take_slot() {
    if (free_slots_.empty()) {
        slots_.emplace_back();
        return static_cast<int>(slots_.size()) - 1;
    }
    const int s = free_slots_.back();
    free_slots_.pop_back();
    slot(s) = Icon();
    return s;
}

void IconStore::place(ObjectKind kind, int index, double x, double y) {
    if (index < 1 || index > line_limit) return;
    auto& list = of(kind);
    while (count(kind) < index) {
        const int s = take_slot();
        Icon& fresh = slot(s);
        fresh.kind = static_cast<std::uint32_t>(kind);
        fresh.index = static_cast<std::uint32_t>(list.size()) + 1;
        // The icon asked for (as a rule the one after the last) is made where
        // it goes, shown, on top: a level's load places every icon so.
        if (count(kind) + 1 == index) {
            put(s, x, y);
            fresh.visible = true;
        }
        list.push_back(s);
        push_on_top(s);
        enter_tile(s);
    }
    const int s = list[static_cast<std::size_t>(index - 1)];
    slot(s).visible = true;
    move(kind, index, x, y);
    to_front(s);
}

void IconStore::insert_hidden(ObjectKind kind, int index) {
    auto& list = of(kind);
    if (index < 1 || index > count(kind)) return;
    const int s = take_slot();
    slot(s).kind = static_cast<std::uint32_t>(kind);
    list.insert(list.begin() + (index - 1), s);
    for (auto it = list.begin() + (index - 1); it != list.end(); ++it)
        slot(*it).index = static_cast<std::uint32_t>(it - list.begin()) + 1;
    push_on_top(s);
    enter_tile(s);
}

void IconStore::remove(ObjectKind kind, int index) {
    const int s = slot_of(kind, index);
    if (s < 0) return;
    leave_tile(s);
    leave_stack(s);
    close_stack_holes();
    auto& list = of(kind);
    list.erase(list.begin() + (index - 1));
    for (auto it = list.begin() + (index - 1); it != list.end(); ++it) --slot(*it).index;
    if (slot(s).twips_apart) twips_apart_.erase(s);
    slot(s).twips_apart = false;
    free_slots_.push_back(s);
}

void IconStore::move(ObjectKind kind, int index, double x, double y) {
    const int s = slot_of(kind, index);
    if (s < 0) return;
    put(s, x, y);
    if (tile_index(slot(s)) == slot(s).tile) return;
    leave_tile(s);
    enter_tile(s);
}

void IconStore::bring_to_front(ObjectKind kind, int index) {
    const int s = slot_of(kind, index);
    if (s >= 0) to_front(s);
}

void IconStore::set_kind_visible(ObjectKind kind, bool visible) {
    for (const int s : of(kind)) {
        slot(s).visible = visible;
        to_front(s);
    }
}

void IconStore::show_kinds(const std::array<bool, kind_count>& shown) {
    for (ObjectKind k : object_kinds)
        for (const int s : of(k)) slot(s).visible = shown[kind_slot(k)];
}

bool IconStore::first_refusal(ObjectKind kind, int index) {
    const int s = slot_of(kind, index);
    if (s < 0 || slot(s).refusal_told) return false;
    slot(s).refusal_told = true;
    return true;
}

PixelBox IconStore::box(const Icon& icon, int zoom) const {
    const IconSize s = sizes_[kind_slot(icon.object_kind())];
    const int left = icon.left(zoom);
    const int top = icon.top(zoom);
    return {left, top, left + s.width, top + s.height};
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
    if (slot(s).order + 1 == stack_.size()) return;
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
std::uint32_t IconStore::tile_index(const Icon& icon) {
    return static_cast<std::uint32_t>(tile_of(icon.quarter_y, 4) * tile_side + tile_of(icon.quarter_x, 4));
}

void IconStore::enter_tile(int s) {
    Icon& icon = slot(s);
    icon.tile = tile_index(icon);
    tiles_[icon.tile].push_back(s);
}

void IconStore::leave_tile(int s) {
    std::vector<int>& t = tiles_[slot(s).tile];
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
    return std::make_pair(best->object_kind(), static_cast<int>(best->index));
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
