/*
 * Builds scene descriptions for the data writer. Base makes the volume, grid, objects and first
 * gate; TwoRooms and TwoDoors then add what decides visibility. That is either hand-written cell
 * sets or a bake with the wall's pieces as occluders, never both.
 */
#include "Platform/OcclusionKit/OcclusionSampleScenes.h"

namespace occlusion::samples
{
namespace
{
Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return Box{{x0, y0, z0}, {x1, y1, z1}};
}

bool InRoomA(uint32_t cell)
{
    // Cells count along x first, so cell % 4 is the column: cell 6 is column 2, in room B.
    return cell % 4 < 2;
}

Description Base()
{
    Description scene;
    scene.volume = MakeBox(0, 0, 0, 8, 2, 4);
    scene.cells[0] = 4;
    scene.cells[1] = 1;
    scene.cells[2] = 2;
    for (uint32_t cell = 0; cell < uint32_t(kTwoRoomsCells); ++cell)
    {
        // Cell 6 gets x = 5 and z = 3.
        const float x = 2.0f * float(cell % 4) + 1.0f;
        const float z = 2.0f * float(cell / 4) + 1.0f;
        scene.objects.push_back({MakeBox(x - 0.25f, 0.75f, z - 0.25f, x + 0.25f, 1.25f, z + 0.25f), int32_t(10 + cell)});
    }
    scene.gates.push_back({MakeBox(3.9f, 0, 1, 4.1f, 2, 3), 100});
    return scene;
}
} // namespace

Description TwoRooms(bool baked)
{
    Description scene = Base();
    if (baked)
    {
        scene.bake = true;
        scene.occluders.push_back(MakeBox(3.9f, 0, 0, 4.1f, 2, 1));
        scene.occluders.push_back(MakeBox(3.9f, 0, 3, 4.1f, 2, 4));
        return scene;
    }
    scene.directCells.resize(kTwoRoomsCells);
    scene.gateCells.resize(kTwoRoomsCells);
    for (uint32_t from = 0; from < uint32_t(kTwoRoomsCells); ++from)
    {
        // One entry for gate 0 per cell: cell 0 gets cells 2, 3, 6 and 7.
        Description::GateCells throughDoor{0, {}};
        for (uint32_t to = 0; to < uint32_t(kTwoRoomsCells); ++to)
        {
            if (InRoomA(from) == InRoomA(to))
                scene.directCells[from].push_back(to);
            else
                throughDoor.cells.push_back(to);
        }
        scene.gateCells[from].push_back(throughDoor);
    }
    return scene;
}

Description TwoDoors()
{
    Description scene = Base();
    scene.gates.push_back({MakeBox(3.9f, 0, 0.2f, 4.1f, 2, 0.8f), 101});
    scene.bake = true;
    // Three wall pieces and two doors fill z from 0 to 4 without a gap.
    scene.occluders.push_back(MakeBox(3.9f, 0, 0, 4.1f, 2, 0.2f));
    scene.occluders.push_back(MakeBox(3.9f, 0, 0.8f, 4.1f, 2, 1));
    scene.occluders.push_back(MakeBox(3.9f, 0, 3, 4.1f, 2, 4));
    return scene;
}
} // namespace occlusion::samples
