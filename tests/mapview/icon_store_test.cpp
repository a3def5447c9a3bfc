// The map's icon store on its own: where an icon lies at each zoom, which icon
// a point finds, and which an area lists, against a plain model of the icons
// after a random run of edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "icon_store.h"

namespace morvex {
namespace {

// The canvas's icon pictures are 8 x 8 but for the powerup's 8 x 9: sizes that
// differ catch a box taken from the wrong kind.
const std::array<IconSize, kind_count> sizes = {IconSize{8, 8}, IconSize{9, 7}, IconSize{8, 8}, IconSize{6, 10},
                                                IconSize{8, 8}};

// The pixel of twips on the map at a zoom, as the canvas computes it from the
// twips at that zoom: rounded down, far-off places held 1e7 pixels away.
int expected_pixel(double twips_at_100, int zoom) {
    const double pixels = std::floor(twips_at_100 * zoom / 15.0);
    if (!(pixels > -1e7)) return -10'000'000;
    if (pixels > 1e7) return 10'000'000;
    return static_cast<int>(pixels);
}

// The same double, bit for bit (a NaN is any NaN).
bool same_twips(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(IconStore, PixelAtEveryZoomIsTheTwipsAtThatZoomRoundedDownAndTheTwipsComeBackAsGiven) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole and fractional pixels, a twip either side of a pixel's edge, the
    // negative side, either side of the quarter pixels an icon holds itself
    // (+-32767 and -32768 at 400 %), and places far off the map.
    const double cases[] = {0,         1,        14,        15,         16,    29.99,  30,   3825,   7679, 7680,
                            -1,        -14,      -15,       -16,        -7.5,  3.75,   11.25, 1e-9, -1e-9,
                            122876.25, 122880,   -122880,   -122883.75, 2.5e7, 4e7,    1.6e8, -1.6e8, 1e300,
                            -1e300,    inf,      -inf,      nan};
    for (const double twips : cases)
        for (const int zoom : {1, 2, 4}) {
            IconStore store(sizes);
            store.place(ObjectKind::trigger, 1, twips, -twips);
            const IconStore::Icon& icon = *store.find(ObjectKind::trigger, 1);
            EXPECT_EQ(store.left(icon, zoom), expected_pixel(twips, zoom)) << twips << " at " << zoom;
            EXPECT_EQ(store.top(icon, zoom), expected_pixel(-twips, zoom)) << -twips << " at " << zoom;
            EXPECT_TRUE(same_twips(store.twips(icon).x, twips)) << twips;
            EXPECT_TRUE(same_twips(store.twips(icon).y, -twips)) << -twips;
        }
}

// Icons whose twips were kept apart, moved within their kind by icons coming
// and going before them, and icons on whole quarter pixels around them (and
// the other way round), each keep their own twips.
TEST(IconStore, TwipsKeptApartFollowTheIconThroughMovesAndRenumbering) {
    IconStore store(sizes);
    store.place(ObjectKind::parked_car, 1, 300.5, 60);
    store.place(ObjectKind::parked_car, 2, -0.0, 7.5);
    store.move(ObjectKind::parked_car, 1, 450, 3.75);
    EXPECT_TRUE(same_twips(store.twips(*store.find(ObjectKind::parked_car, 1)).x, 450));
    store.move(ObjectKind::parked_car, 1, 451, 3.75);
    store.remove(ObjectKind::parked_car, 2);
    store.place(ObjectKind::powerup, 1, 30, 30);
    store.insert_hidden(ObjectKind::parked_car, 1);
    const IconStore::Twips hidden = store.twips(*store.find(ObjectKind::parked_car, 1));
    const IconStore::Twips moved = store.twips(*store.find(ObjectKind::parked_car, 2));
    const IconStore::Twips fresh = store.twips(*store.find(ObjectKind::powerup, 1));
    EXPECT_TRUE(same_twips(hidden.x, 0) && same_twips(hidden.y, 0));
    EXPECT_TRUE(same_twips(moved.x, 451) && same_twips(moved.y, 3.75));
    EXPECT_TRUE(same_twips(fresh.x, 30) && same_twips(fresh.y, 30));
    store.remove(ObjectKind::parked_car, 2);
    store.place(ObjectKind::player, 1, 1e300, -7.5);
    const IconStore::Twips far = store.twips(*store.find(ObjectKind::player, 1));
    EXPECT_TRUE(same_twips(far.x, 1e300) && same_twips(far.y, -7.5));
}

TEST(IconStore, RemovingAnIconRenumbersTheLaterOnesAndAFreshIconKeepsNothingOfAnOldOne) {
    IconStore store(sizes);
    for (int i = 1; i <= 3; ++i) store.place(ObjectKind::parked_car, i, i * 300.0, 0);
    EXPECT_TRUE(store.first_refusal(ObjectKind::parked_car, 2));
    EXPECT_FALSE(store.first_refusal(ObjectKind::parked_car, 2));
    store.remove(ObjectKind::parked_car, 2);
    ASSERT_EQ(store.count(ObjectKind::parked_car), 2);
    EXPECT_EQ(store.twips(*store.find(ObjectKind::parked_car, 2)).x, 900.0);
    EXPECT_EQ(store.index_of(*store.find(ObjectKind::parked_car, 2)), 2);
    EXPECT_EQ(store.hit(60, 1, 1), std::make_pair(ObjectKind::parked_car, 2));
    EXPECT_EQ(store.hit(40, 1, 1), std::nullopt);
    // A new icon: the user has not heard about it.
    store.place(ObjectKind::powerup, 1, 0, 0);
    EXPECT_TRUE(store.first_refusal(ObjectKind::powerup, 1));
    // Placing past the end makes the icons before it, hidden, at (0, 0).
    store.place(ObjectKind::player, 3, 450, 450);
    EXPECT_EQ(store.count(ObjectKind::player), 3);
    EXPECT_FALSE(store.find(ObjectKind::player, 1)->visible);
    EXPECT_EQ(store.hit(1, 1, 1), std::make_pair(ObjectKind::powerup, 1));
    EXPECT_EQ(store.slot_of(ObjectKind::player, 4), -1);
    EXPECT_EQ(store.slot_of(ObjectKind::player, 0), -1);
}

// A plain model of the store: every icon with its place, whether it is shown
// and its place in the stack.
struct ModelIcon {
    double x = 0, y = 0;
    bool visible = false;
    long order = 0;
};
struct Model {
    std::array<std::vector<ModelIcon>, kind_count> kinds;
    long next_order = 0;

    ModelIcon& at(ObjectKind k, int index) { return kinds[kind_slot(k)][static_cast<size_t>(index - 1)]; }
    int count(ObjectKind k) const { return static_cast<int>(kinds[kind_slot(k)].size()); }
    PixelBox box(ObjectKind k, const ModelIcon& m, int zoom) const {
        const IconSize s = sizes[kind_slot(k)];
        const int left = expected_pixel(m.x, zoom), top = expected_pixel(m.y, zoom);
        return {left, top, left + s.width, top + s.height};
    }
};

class IconStoreRandomEdits : public testing::TestWithParam<int> {};

// Icons crowd a corner of the map, lie on tile edges and off the map, go up and
// down the stack, hide and show, and come and go (also inside a kind's
// indices); after each step the store
// must find at a point the icon the model says lies on top there, and list
// every shown icon over an area, bottom to top. Enough steps bring more than
// 4096 icons to the front, so that the stack's holes are closed on the way.
TEST_P(IconStoreRandomEdits, PointsAndAreasFindWhatTheModelHolds) {
    const int zoom = GetParam();
    std::mt19937 random(1234 + zoom);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Mostly near tile edges (every 16 pixels at 100 %), some anywhere, some off
    // the map, a few beyond the quarter pixels an icon holds itself.
    auto coordinate = [&]() -> double {
        switch (pick(0, 7)) {
        case 0: case 1: return (pick(0, 31) * 16 + pick(-9, 1)) * 15.0 + pick(0, 14);
        case 2: case 3: return pick(0, 512 * 15);
        case 4: case 5: return pick(-2000, -1) * 1.0;
        case 6: return pick(0, 60) * 15.0 + 7.5;
        default: return pick(0, 1) ? 5e5 + pick(0, 99) * 15.0 : -5e5 - pick(0, 99) * 15.0;
        }
    };
    IconStore store(sizes);
    Model model;
    auto bring_up = [&](ModelIcon& m) { m.order = model.next_order++; };
    auto check = [&](int step) {
        for (int probe = 0; probe < 20; ++probe) {
            const int px = pick(-12, 160) * zoom, py = pick(-12, 160) * zoom;
            std::optional<std::pair<ObjectKind, int>> expected;
            long best = -1;
            for (ObjectKind k : object_kinds)
                for (int i = 1; i <= model.count(k); ++i) {
                    const ModelIcon& m = model.at(k, i);
                    if (m.visible && m.order > best && model.box(k, m, zoom).contains(px, py)) {
                        best = m.order;
                        expected = std::make_pair(k, i);
                    }
                }
            ASSERT_EQ(store.hit(px, py, zoom), expected) << "step " << step << " at " << px << "," << py;
        }
        const int ax = pick(-10, 150) * zoom, ay = pick(-10, 150) * zoom;
        const PixelBox area{ax, ay, ax + pick(1, 40) * zoom, ay + pick(1, 40) * zoom};
        std::vector<long> expected;
        for (ObjectKind k : object_kinds)
            for (int i = 1; i <= model.count(k); ++i) {
                const ModelIcon& m = model.at(k, i);
                if (m.visible && model.box(k, m, zoom).meets(area)) expected.push_back(m.order);
            }
        std::sort(expected.begin(), expected.end());
        for (ObjectKind k : object_kinds)
            for (int i = 1; i <= model.count(k); ++i) {
                const IconStore::Twips t = store.twips(*store.find(k, i));
                ASSERT_TRUE(same_twips(t.x, model.at(k, i).x) && same_twips(t.y, model.at(k, i).y))
                    << "step " << step << " icon " << i;
            }
        std::vector<long> listed;
        std::vector<long> all_orders;
        for (const int slot : store.over({area}, zoom)) {
            if (slot < 0) continue;
            const IconStore::Icon& icon = store.at(slot);
            const ModelIcon& m = model.at(icon.object_kind(), store.index_of(icon));
            all_orders.push_back(m.order);
            if (icon.visible && store.box(icon, zoom).meets(area)) listed.push_back(m.order);
        }
        ASSERT_TRUE(std::is_sorted(all_orders.begin(), all_orders.end())) << "step " << step;
        ASSERT_EQ(listed, expected) << "step " << step;
    };
    for (int step = 0; step < 12000; ++step) {
        const ObjectKind k = object_kinds[static_cast<size_t>(pick(0, kind_count - 1))];
        const int n = model.count(k);
        const int op = pick(0, 9);
        if (op <= 3 || n == 0) {
            // A new icon at the end, or one placed again.
            const int index = n == 0 || op == 0 ? n + 1 : pick(1, n);
            const double x = coordinate(), y = coordinate();
            if (index > n) model.kinds[kind_slot(k)].emplace_back();
            ModelIcon& m = model.at(k, index);
            m.x = x;
            m.y = y;
            m.visible = true;
            bring_up(m);
            store.place(k, index, x, y);
        } else if (op <= 5) {
            const int index = pick(1, n);
            ModelIcon& m = model.at(k, index);
            m.x = coordinate();
            m.y = coordinate();
            store.move(k, index, m.x, m.y);
        } else if (op == 6) {
            const int index = pick(1, n);
            bring_up(model.at(k, index));
            store.bring_to_front(k, index);
        } else if (op == 7 && n > 30) {
            const int index = pick(1, n);
            auto& list = model.kinds[kind_slot(k)];
            list.erase(list.begin() + (index - 1));
            store.remove(k, index);
        } else if (op == 8 && pick(0, 40) == 0) {
            const bool visible = pick(0, 1) == 1;
            for (ModelIcon& m : model.kinds[kind_slot(k)]) {
                m.visible = visible;
                bring_up(m);
            }
            store.set_kind_visible(k, visible);
        } else if (op == 8) {
            // Undo of a delete: a hidden icon on top at an index inside the kind.
            const int index = pick(1, n);
            auto& list = model.kinds[kind_slot(k)];
            ModelIcon& m = *list.insert(list.begin() + (index - 1), ModelIcon{});
            bring_up(m);
            store.insert_hidden(k, index);
            ASSERT_EQ(store.index_of(*store.find(k, index)), index);
            ASSERT_EQ(store.index_of(*store.find(k, n + 1)), n + 1);
        } else if (op == 9 && pick(0, 60) == 0) {
            std::array<bool, kind_count> shown{};
            for (ObjectKind each : object_kinds) {
                shown[kind_slot(each)] = pick(0, 3) != 0;
                for (ModelIcon& m : model.kinds[kind_slot(each)]) m.visible = shown[kind_slot(each)];
            }
            store.show_kinds(shown);
        }
        if (step % 100 == 0) check(step);
        if (testing::Test::HasFatalFailure()) return;
    }
    check(-1);
}

INSTANTIATE_TEST_SUITE_P(Zooms, IconStoreRandomEdits, testing::Values(1, 2, 4));

} // namespace
} // namespace morvex
