#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mission_document.h"
#include "object_kind.h"
#include "pixel_box.h"

// The map's icons, one per object of the level, without the widget: where each
// lies, which are shown, their stacking order, and which lie over a point or an
// area. Plain C++; the canvas paints them and carries the mouse.
namespace morvex {

// The size of a kind's icon picture, in pixels.
struct IconSize {
    int width = 0;
    int height = 0;
};

class IconStore {
public:
    // Icons stand for a level's object lines, so there are never more of one
    // kind than a file has lines; the index is held in as many bits as that takes.
    static constexpr int index_bits = 16;
    static_assert(line_limit < 1 << index_bits);

    // Icons are sorted into a fixed grid of tiles over the map, each 16 x zoom
    // pixels square, so that a point or a small area finds its icons among a
    // few. An icon belongs to the tile of its top-left corner; icons off the map
    // go into the edge tiles. A tile is wider than any icon with its selection
    // border, so the icons over a point lie in at most two tiles each way: the
    // point's own and the one up or left of it.
    static constexpr int tile_side = 32;
    static constexpr int tile_pixels = 16;

    // One icon. A kind's icons lie in index order, so that icon `index` is
    // found without a table; the stacking order and the tiles name an icon by
    // its slot, its kind and index in one number (`slot_of`), which an icon
    // coming or going inside a kind changes for the later icons of the kind.
    // A full level has tens of thousands of icons, so an icon is 8 bytes.
    //
    // An icon is laid out once, in the map's pixels at 400 % (quarter pixels of
    // the map at 100 %); at 200 % and 100 % its pixel is that one halved or
    // quartered, rounded down, which is the pixel of its twips at that zoom. A
    // zoom therefore moves no icon, and its tile is the same at every zoom.
    //
    // Its twips are as a rule a whole number of quarter pixels (a whole block
    // is eight, a drop or an arrow press at any zoom a whole number of them)
    // well within 16 bits (the map is 2048 of them wide), and then the quarter
    // pixel is all the icon keeps. Twips that are not (a fractional block, a
    // place far off the map, a negative zero) are kept as they were given, with
    // their quarter pixels, in a table beside the icons (`twips_apart`); the
    // icon's own quarter pixels are then those held within 16 bits, which lie
    // in the same tile.
    struct Icon {
        std::int16_t quarter_x = 0; // the top-left corner in pixels of the map at 400 %, rounded down
        std::int16_t quarter_y = 0;
        std::uint32_t order : 26 = 0; // place in the stack: higher lies above
        std::uint32_t kind : 3 = 0;   // an ObjectKind
        std::uint32_t visible : 1 = 0;
        std::uint32_t refusal_told : 1 = 0; // the user has heard that its line cannot take a move
        std::uint32_t twips_apart : 1 = 0;  // its twips are in the table beside the icons

        ObjectKind object_kind() const { return static_cast<ObjectKind>(kind); }
    };
    static_assert(sizeof(Icon) == 8);
    // The stack holds every icon once and at most as many holes again, and
    // 4096 more, before they are closed.
    static_assert(2 * kind_count * line_limit + 4096 < 1 << 26, "Icon::order holds a place in the stack");

    explicit IconStore(const std::array<IconSize, kind_count>& sizes);

    // -- Icons. Index is 1-based within the kind, as in object_tables.
    void clear();
    // Room for `counts` icons of each kind, with a little over for a few more,
    // before a level's icons are placed one by one. Icons placed already count.
    void reserve(const std::array<std::size_t, kind_count>& counts);
    int count(ObjectKind kind) const { return static_cast<int>(of(kind).size()); }
    // The slot of icon `index` of the kind; -1 when there is none. Good until
    // an icon of the kind comes or goes.
    int slot_of(ObjectKind kind, int index) const;
    const Icon* find(ObjectKind kind, int index) const;
    const Icon& at(int slot) const {
        return by_kind_[static_cast<std::size_t>(slot >> index_bits)][static_cast<std::size_t>(slot & index_mask)];
    }
    // The icon's 1-based index within its kind.
    int index_of(const Icon& icon) const { return position(icon) + 1; }

    // Puts icon `index` of the kind (1 to line_limit) at (x, y), twips of the
    // map at 100 %, shows it and brings it to the top of the stack. Icons up to
    // it that do not exist yet are made first, each on top, hidden, at (0, 0).
    void place(ObjectKind kind, int index, double x, double y);
    // A hidden icon at (0, 0), on top, becomes icon `index` of the kind (1 up
    // to the count); the icons from there on move down one index. Undo puts a
    // deleted object's icon back so, and then places it.
    void insert_hidden(ObjectKind kind, int index);
    // Removes the icon; later icons of the kind move up one index.
    void remove(ObjectKind kind, int index);
    // Moves the icon to (x, y), twips of the map at 100 %; the stack stays as it is.
    void move(ObjectKind kind, int index, double x, double y);
    void bring_to_front(ObjectKind kind, int index);
    // Shows or hides every icon of the kind, each brought to the front in the
    // order of its index.
    void set_kind_visible(ObjectKind kind, bool visible);
    // Every icon shown or hidden as its kind's entry says; the stack stays.
    void show_kinds(const std::array<bool, kind_count>& shown);
    // Whether the user is yet to hear that the icon's line cannot take a move;
    // from now on they have heard it. False for no such icon.
    bool first_refusal(ObjectKind kind, int index);

    // The twips of the icon's top-left corner on the map at 100 %, exactly as
    // last placed or moved.
    struct Twips {
        double x = 0;
        double y = 0;
    };
    Twips twips(const Icon& icon) const;

    // The top-left corner of the icon in map pixels at the zoom (1, 2 or 4).
    int left(const Icon& icon, int zoom) const;
    int top(const Icon& icon, int zoom) const;
    // The map pixels an icon covers at the zoom, its selection border not included.
    PixelBox box(const Icon& icon, int zoom) const;
    IconSize size(ObjectKind kind) const { return sizes_[kind_slot(kind)]; }

    // (kind, index) of the top-most shown icon covering a map pixel.
    std::optional<std::pair<ObjectKind, int>> hit(int x, int y, int zoom) const;
    // The slots of the icons that may lie over the map-pixel areas (selection
    // border included), bottom to top: shown or not, and some that lie outside.
    // It is the whole stack, with holes (-1) where icons left, when that is the
    // quicker walk. Good until the next change of the store.
    const std::vector<int>& over(const std::vector<PixelBox>& areas, int zoom) const;

    // The pixel at the zoom (1, 2 or 4) of a pixel at 400 %. Positions far off
    // the map (a file may hold any number as a co-ordinate) are held well
    // outside it, so that rectangles built from them never overflow.
    static int pixel_at(int quarter, int zoom);
    // The pixel at 400 %, rounded down, of twips on the map at 100 %.
    static int quarter_pixel(double twips);

private:
    static constexpr int index_mask = (1 << index_bits) - 1;
    // What an icon keeps apart: its twips as given and their quarter pixels.
    struct Apart {
        Twips twips;
        int quarter_x = 0;
        int quarter_y = 0;
    };

    std::vector<Icon>& of(ObjectKind kind) { return by_kind_[kind_slot(kind)]; }
    const std::vector<Icon>& of(ObjectKind kind) const { return by_kind_[kind_slot(kind)]; }
    Icon& slot(int s) { return const_cast<Icon&>(at(s)); }
    int position(const Icon& icon) const {
        return static_cast<int>(&icon - of(icon.object_kind()).data());
    }
    static int slot_named(ObjectKind kind, int position) {
        return static_cast<int>(kind_slot(kind)) << index_bits | position;
    }
    int slot_of(const Icon& icon) const { return slot_named(icon.object_kind(), position(icon)); }
    void put(int s, double x, double y);
    // The icons of the kind from `position` on moved `delta` places within
    // it: the stack, the tiles and the table of twips kept apart follow.
    void renumber(ObjectKind kind, int position, int delta);

    void push_on_top(int s);
    void leave_stack(int s);
    void to_front(int s);
    void close_stack_holes();

    static std::uint32_t tile_index(const Icon& icon);
    void enter_tile(int s);
    void leave_tile(int s, std::uint32_t tile);
    void tiles_over(const std::vector<PixelBox>& areas, int zoom) const;

    std::array<IconSize, kind_count> sizes_;
    // The largest icon picture: an icon whose corner lies up to this far left
    // of or above a pixel may still cover it, its border included.
    IconSize reach_;
    std::array<std::vector<Icon>, kind_count> by_kind_; // index - 1 -> icon
    std::unordered_map<int, Apart> twips_apart_;       // slot -> what it keeps apart, for icons so marked
    // Slots bottom to top; -1 where an icon left or went to the top.
    std::vector<int> stack_;
    std::size_t stack_holes_ = 0;
    std::vector<std::vector<int>> tiles_ = std::vector<std::vector<int>>(tile_side * tile_side);
    mutable std::vector<int> collected_;
    mutable std::vector<int> tiles_seen_;
};

} // namespace morvex
