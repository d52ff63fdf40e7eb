#pragma once

// Small scenes written with the data writer, shared by the tests, the fuzz seeds and the benchmarks.

#include "Platform/OcclusionKit/OcclusionDataWriter.h"

namespace occlusion::samples
{
// Two rooms side by side, 8 x 2 x 4 units from the origin: room A is x in [0, 4], room B x in [4, 8]. A wall
// at x in [3.9, 4.1] has a door, gate 0 (z in [1, 3], user index 100). Grid 4 x 1 x 2 cells of 2 units: room
// A holds cells 0, 1, 4, 5, room B cells 2, 3, 6, 7. One object per cell, a box of 0.5 units at the cell's
// centre: object i lies in cell i and has user index 10 + i.
//
// Explicit sets: every cell sees its own room directly and the other room through gate 0. Baked: the same
// scene with the wall's two pieces as occluders.
Description TwoRooms(bool baked);

// Twin rooms: the same with a second door (gate 1, user index 101) at z in [0.2, 0.8] cut out of the
// lower wall piece, so that cells see the other room through either gate; baked only.
Description TwoDoors();

constexpr int kTwoRoomsCells = 8;
constexpr int kTwoRoomsObjects = 8;
} // namespace occlusion::samples
