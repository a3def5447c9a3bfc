#pragma once

#include <array>
#include <cstddef>

namespace morvex {

// The five kinds of map object a level's object part holds. The values are the
// order in which the loader tests a line's keywords: a line naming two of them
// is the first kind's.
enum class ObjectKind { parked_car = 1, powerup, player, trigger, future_car };

constexpr int kind_count = 5;

// Every kind, in the loader's order.
constexpr std::array<ObjectKind, kind_count> object_kinds = {ObjectKind::parked_car, ObjectKind::powerup,
                                                             ObjectKind::player, ObjectKind::trigger,
                                                             ObjectKind::future_car};

// 0..4: where a kind's entry sits in an array of one entry per kind.
constexpr std::size_t kind_slot(ObjectKind kind) { return static_cast<std::size_t>(kind) - 1; }

} // namespace morvex
