// Queries on the writer's two-room scene: gates, the override, the occlusion buffer, index lists, spheres,
// the baker and the shadow culler.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Platform/OcclusionKit/OcclusionSampleScenes.h"

namespace
{
using namespace occlusion;
using Bytes = std::vector<uint8_t>;
using Indices = std::vector<int>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Object i lies in cell i, so these serve for both objects and cells. They are in rising order
// because the comparisons are by position and the queries list their results that way.
const Indices kRoomA = {0, 1, 4, 5};
const Indices kRoomB = {2, 3, 6, 7};
const Indices kEverything = {0, 1, 2, 3, 4, 5, 6, 7};

// A loaded scene with a query in a caller block, and the result buffers of one camera.
class Scene
{
public:
    // Builds, loads and attaches everything a camera query needs. The query keeps the address of
    // m_Gates, and m_Visibility those of m_Objects and m_Buffer, so a Scene has to stay where it
    // was made.
    explicit Scene(const Description& description)
    {
        // These bytes may go at the end of the constructor, because the loaded data holds its own
        // copy.
        const Bytes bytes = BuildOcclusionData(description);
        m_Data = LoadOcclusionData(bytes.data(), bytes.size());
        EXPECT_NE(m_Data, nullptr);
        // Elements of max_align_t give the block the alignment CreateQuery asks for. The division
        // rounds down and the + 1 makes up for it: with 16-byte elements, 200 bytes become 13
        // elements, 208 bytes.
        m_Block.resize(GetQueryBlockSize() / sizeof(std::max_align_t) + 1);
        m_Query = CreateQuery(m_Block.data(), m_Block.size() * sizeof(std::max_align_t), m_Data);
        EXPECT_NE(m_Query, nullptr);
        // The states are read at each query, so SetGate takes effect on the next Look without
        // attaching again. Four bytes cover gates 0 to 31.
        m_Query->AttachGateStates(&m_Gates, sizeof(m_Gates));
        // One slot per cell, the most the second list can receive.
        m_Cells.assign(size_t(GetSecondObjectCount(m_Data)), -1);
    }
    ~Scene()
    {
        // The query refers to the data, so it goes first. Its block is a member and is released
        // only after this body has run.
        DestroyQuery(m_Query);
        Free(m_Data);
    }

    // A set bit means open. Scenes start with all gates closed, and gate must be 0 to 31 to fit
    // the word.
    void SetGate(int gate, bool open)
    {
        if (open)
            m_Gates |= 1u << gate;
        else
            m_Gates &= ~(1u << gate);
    }

    // Query from a position with a frustum that sees everything (or the given planes).
    int Look(float x, float y, float z, uint32_t flags = kQueryFrustumCull, const Plane* planes = nullptr,
             int planeCount = 0)
    {
        const float position[3] = {x, y, z};
        // A point is inside a plane when normal · point + distance is not negative, so these six
        // enclose a cube from -1000 to 1000 on each axis, far larger than any scene here.
        static const Plane kAll[6] = {{{1, 0, 0}, 1000}, {{-1, 0, 0}, 1000}, {{0, 1, 0}, 1000},
                                      {{0, -1, 0}, 1000}, {{0, 0, 1}, 1000}, {{0, 0, -1}, 1000}};
        const Frustum frustum(planes != nullptr ? planes : kAll, planes != nullptr ? planeCount : 6, nullptr, position);
        // The lists are replaced in place, with count 0, so m_Visibility still points at them and
        // no count is left from an earlier look.
        m_Objects = IndexList(m_ObjectStorage, 8, 0);
        m_CellList = IndexList(m_Cells.data(), int(m_Cells.size()), 0);
        m_Visibility.SetSecondList(&m_CellList);
        return m_Query->QueryPortalVisibility(frustum, m_Visibility, flags);
    }
    // Copies the filled part of the storage, so a result stays valid when the next Look overwrites
    // it. These are object indices, not the user indices that start at 10.
    Indices Visible() const { return Indices(m_ObjectStorage, m_ObjectStorage + m_Objects.GetCount()); }
    Indices VisibleCells() const { return Indices(m_Cells.begin(), m_Cells.begin() + m_CellList.GetCount()); }

    Data* m_Data = nullptr;
    std::vector<std::max_align_t> m_Block;
    Query* m_Query = nullptr;
    uint32_t m_Gates = 0;
    int m_ObjectStorage[8] = {};
    IndexList m_Objects;
    std::vector<int> m_Cells;
    IndexList m_CellList;
    Buffer m_Buffer;
    // Holds the addresses of the members, not copies: Look can renew m_Objects, and tests can ask
    // m_Buffer directly after a query.
    Visibility m_Visibility{&m_Objects, &m_Buffer};
};

// Room A's cell 0 centre and room B's cell 3 centre.
constexpr float kAx = 1, kAy = 1, kAz = 1;
constexpr float kBx = 7, kBy = 1, kBz = 1;

// The camera is placed in both rooms with the door closed, so each room must hide the other.
// Opening the gate adds the far room to the near one without a change to the data.
TEST(OcclusionQuery, TheClosedDoorHidesTheOtherRoom)
{
    Scene scene(samples::TwoRooms(false));
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);
    EXPECT_EQ(scene.VisibleCells(), kRoomA); // object i lies in cell i
    ASSERT_EQ(scene.Look(kBx, kBy, kBz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomB);

    scene.SetGate(0, true);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);
    EXPECT_EQ(scene.VisibleCells(), kEverything);
}

TEST(OcclusionQuery, WithoutGateStatesEveryGateIsClosed)
{
    Scene scene(samples::TwoRooms(false));
    // Detaches the word attached by the constructor. With nothing attached the gates read as
    // closed, not as open.
    scene.m_Query->AttachGateStates(nullptr, 0);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);
    // An array shorter than the gate count: the gates beyond it read as closed.
    scene.SetGate(0, true);
    // Gate 0's bit is set in the word, but a size of 0 bytes puts it out of reach, so the gate
    // still counts as closed.
    scene.m_Query->AttachGateStates(&scene.m_Gates, 0);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);
}

TEST(OcclusionQuery, TheOverrideServesOneQueryOnly)
{
    Scene scene(samples::TwoRooms(false));
    const uint32_t open = 1;
    scene.m_Query->SetGateOverride(&open, sizeof(open));
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);
    // The same look again, with no override set in between: the attached states, all closed, apply
    // once more.
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);

    // It takes the place of the attached states: it can close an open gate as well.
    scene.SetGate(0, true);
    const uint32_t closed = 0;
    scene.m_Query->SetGateOverride(&closed, sizeof(closed));
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);

    // A query that ends outside the volume still uses it up.
    scene.m_Query->SetGateOverride(&closed, sizeof(closed));
    // The query ends before any gate could matter, yet the override is spent. Had it survived, the
    // next look would see the door closed and list room A only.
    EXPECT_EQ(scene.Look(-1, 1, 1), kQueryOutsideVolume);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);
}

// The first two positions are just beyond the faces at x = 0 and x = 8, the next two beyond the
// height of 2 and below z = 0. NaN is neither less than the minimum nor greater than the maximum,
// so a test for those two cases alone would let it in.
TEST(OcclusionQuery, ACameraOutsideTheVolumeGetsFiveAndNothingWritten)
{
    Scene scene(samples::TwoRooms(false));
    const float positions[][3] = {{-0.01f, 1, 1}, {8.01f, 1, 1}, {1, 2.5f, 1}, {1, 1, -3}, {kNaN, 1, 1},
                                  {1, std::numeric_limits<float>::infinity(), 1}};
    for (const auto& p : positions)
    {
        // 77 is no valid object index here, so finding it again after the query shows that the
        // storage was left alone.
        std::fill(std::begin(scene.m_ObjectStorage), std::end(scene.m_ObjectStorage), 77);
        EXPECT_EQ(scene.Look(p[0], p[1], p[2]), kQueryOutsideVolume) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_EQ(scene.m_Objects.GetCount(), 0);
        EXPECT_EQ(scene.m_ObjectStorage[0], 77);
        EXPECT_FALSE(scene.m_Buffer.IsFilled());
    }
    // The volume's faces belong to it.
    EXPECT_EQ(scene.Look(0, 0, 0), kQueryOk);
    // On the upper faces 8 / 2 gives column 4 and 4 / 2 gives row 2, both one past the end. The
    // position has to count as the last cell, 7, which is in room B.
    EXPECT_EQ(scene.Look(8, 2, 4), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomB);
}

TEST(OcclusionQuery, TheFrustumFlagTestsObjectsAgainstThePlanes)
{
    Scene scene(samples::TwoRooms(false));
    scene.SetGate(0, true);
    // Only x <= 3 and z >= 2 inside: objects of cells 4 and 5 (x 1 and 3, z 3).
    const Plane planes[2] = {{{-1, 0, 0}, 3.0f}, {{0, 0, 1}, -2.0f}};
    ASSERT_EQ(scene.Look(kAx, kAy, kAz, kQueryFrustumCull, planes, 2), kQueryOk);
    EXPECT_EQ(scene.Visible(), (Indices{4, 5}));
    // Without the flag the cells alone decide; other bits change nothing.
    ASSERT_EQ(scene.Look(kAx, kAy, kAz, 0, planes, 2), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);
    // All bits but the frustum flag are set; the result must be that of no flags at all. The next
    // query sets every bit and must act like the flag alone.
    ASSERT_EQ(scene.Look(kAx, kAy, kAz, ~kQueryFrustumCull, planes, 2), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz, 0xFFFFFFFFu, planes, 2), kQueryOk);
    EXPECT_EQ(scene.Visible(), (Indices{4, 5}));
}

// The gate is open, so the cells would let all eight objects through. That only room A remains is
// the work of the planes taken from the matrix.
TEST(OcclusionQuery, SixPlanesComeFromTheMatrixWhenNoneAreGiven)
{
    Scene scene(samples::TwoRooms(false));
    scene.SetGate(0, true);
    // Orthographic clip space of x in [0, 4], y in [0, 2], z in [0, 4]: scale and translate to [-1, 1].
    const float worldToClip[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, -1, -1, -1, 1};
    const float position[3] = {kAx, kAy, kAz};
    const Frustum frustum(nullptr, 0, worldToClip, position);
    ASSERT_EQ(frustum.GetPlaneCount(), 6);
    // Look would pass its own planes, so the query is called directly and the object list is given
    // its storage here.
    scene.m_Objects = IndexList(scene.m_ObjectStorage, 8, 0);
    ASSERT_EQ(scene.m_Query->QueryPortalVisibility(frustum, scene.m_Visibility, kQueryFrustumCull), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);
}

TEST(OcclusionQuery, TheBufferAnswersForOtherBoxes)
{
    Scene scene(samples::TwoRooms(false));
    // Refers to the scene's own buffer, so it shows the result of whichever look came last.
    const Buffer& buffer = scene.m_Buffer;
    // These boxes lie in cell 3, in cell 4, across cells 1 and 2, past x = 8, and above the height
    // of 2. The last two have a NaN corner and a minimum x above the maximum.
    const float inB[2][3] = {{6, 0.5f, 0.5f}, {6.5f, 1, 1}};
    const float inA[2][3] = {{1, 0.5f, 2.5f}, {1.5f, 1, 3}};
    const float acrossTheWall[2][3] = {{3, 0.5f, 0.5f}, {5, 1, 1}};
    const float beyondTheVolume[2][3] = {{9, 0.5f, 0.5f}, {10, 1, 1}};
    const float poking[2][3] = {{7, 1, 1}, {7.5f, 3, 1.5f}};
    const float nanBox[2][3] = {{kNaN, 0, 0}, {1, 1, 1}};
    const float inverted[2][3] = {{7, 1, 1}, {6, 1.5f, 1.5f}};

    // Before any query the buffer knows nothing and hides nothing.
    EXPECT_TRUE(buffer.IsBoxVisible(inB[0], inB[1]));

    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_FALSE(buffer.IsBoxVisible(inB[0], inB[1]));
    EXPECT_TRUE(buffer.IsBoxVisible(inA[0], inA[1]));
    // One visible cell is enough: the box touches cell 2, which is hidden, but also cell 1, which
    // is seen. The four boxes after it cannot be answered from the cells alone, and are reported
    // visible so that nothing is hidden by mistake.
    EXPECT_TRUE(buffer.IsBoxVisible(acrossTheWall[0], acrossTheWall[1]));
    EXPECT_TRUE(buffer.IsBoxVisible(beyondTheVolume[0], beyondTheVolume[1]));
    EXPECT_TRUE(buffer.IsBoxVisible(poking[0], poking[1]));
    EXPECT_TRUE(buffer.IsBoxVisible(nanBox[0], nanBox[1]));
    EXPECT_TRUE(buffer.IsBoxVisible(inverted[0], inverted[1]));
    EXPECT_TRUE(buffer.IsCellVisible(0));
    EXPECT_FALSE(buffer.IsCellVisible(2));
    // Cell 8 does not exist. Unlike a box that cannot be judged, a cell index out of range answers
    // false.
    EXPECT_FALSE(buffer.IsCellVisible(8));

    scene.SetGate(0, true);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_TRUE(buffer.IsBoxVisible(inB[0], inB[1]));

    // With the frustum flag the buffer also applies the planes; a box outside the volume is not exempt.
    const Plane leftHalf[1] = {{{-1, 0, 0}, 4.0f}};
    // The door is still open, so both boxes rejected below fail on the plane x <= 4 alone, the
    // first at x = 6 and the second at x = 9.
    ASSERT_EQ(scene.Look(kAx, kAy, kAz, kQueryFrustumCull, leftHalf, 1), kQueryOk);
    EXPECT_FALSE(buffer.IsBoxVisible(inB[0], inB[1]));
    EXPECT_FALSE(buffer.IsBoxVisible(beyondTheVolume[0], beyondTheVolume[1]));
    EXPECT_TRUE(buffer.IsBoxVisible(inA[0], inA[1]));
}

TEST(OcclusionQuery, IndexListsNeverReceiveMoreThanTheirCapacity)
{
    Scene scene(samples::TwoRooms(false));
    scene.SetGate(0, true);
    const float position[3] = {kAx, kAy, kAz};
    const Frustum frustum(nullptr, 0, nullptr, position);
    for (int capacity : {0, 1, 2, 7, 8})
    {
        int storage[10];
        // The storage is larger than any capacity tried and filled with -5, so a write past the
        // capacity would show.
        std::fill(std::begin(storage), std::end(storage), -5);
        // The starting count of 3 is left over on purpose. The query must write from the first
        // slot, so that slot k holds object k, and not append after it.
        IndexList objects(storage, capacity, 3);
        int cellStorage[3] = {-5, -5, -5};
        IndexList cells(cellStorage, 2);
        Buffer buffer;
        Visibility visibility(&objects, &buffer);
        visibility.SetSecondList(&cells);
        // The door is open and no planes apply, so 8 objects and 8 cells are on offer. The lists
        // keep the first ones that fit, and a full list is not an error.
        ASSERT_EQ(scene.m_Query->QueryPortalVisibility(frustum, visibility, 0), kQueryOk);
        EXPECT_EQ(objects.GetCount(), capacity) << capacity;
        for (int k = 0; k < capacity; ++k)
            EXPECT_EQ(storage[k], k);
        for (int k = capacity; k < 10; ++k)
            EXPECT_EQ(storage[k], -5) << capacity << " " << k;
        EXPECT_EQ(cells.GetCount(), 2);
        EXPECT_EQ(cellStorage[2], -5);
    }
    // The count reads as min(count, capacity), and can be set.
    int storage[4] = {};
    IndexList list(storage, 4, 9);
    EXPECT_EQ(list.GetCount(), 4);
    list.SetCount(2);
    EXPECT_EQ(list.GetCount(), 2);
    list.SetCount(-3);
    EXPECT_EQ(list.GetCount(), 0);
    // A list without storage or with a negative capacity counts as empty, whatever count it is
    // given.
    EXPECT_EQ(IndexList(nullptr, 5, 5).GetCount(), 0);
    EXPECT_EQ(IndexList(storage, -1, 5).GetCount(), 0);
}

TEST(OcclusionQuery, AResultWithoutListOrBufferIsRefused)
{
    Scene scene(samples::TwoRooms(false));
    const float position[3] = {kAx, kAy, kAz};
    const Frustum frustum(nullptr, 0, nullptr, position);
    Buffer buffer;
    int storage[8];
    IndexList objects(storage, 8);
    Visibility noList(nullptr, &buffer);
    Visibility noBuffer(&objects, nullptr);
    EXPECT_EQ(scene.m_Query->QueryPortalVisibility(frustum, noList, 0), kQueryBadArgument);
    EXPECT_EQ(scene.m_Query->QueryPortalVisibility(frustum, noBuffer, 0), kQueryBadArgument);
    // The first call did pass this buffer, but the arguments are checked before anything is
    // written to it.
    EXPECT_FALSE(buffer.IsFilled());
}

TEST(OcclusionQuery, SpheresAreKeptWhereTheCameraSees)
{
    Scene scene(samples::TwoRooms(false));
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    // Sphere 2 spans x from 3.5 to 6.5 and so touches cell 1, which is visible. Sphere 5 spans x
    // from 5.75 to 6.25 and z from 2.75 to 3.25, all of it in hidden cells.
    const Sphere spheres[] = {
        {{1, 1, 1}, 0.5f},   // 0: room A
        {{7, 1, 1}, 0.5f},   // 1: room B
        {{5, 1, 1}, 1.5f},   // 2: room B, reaching across the wall into A
        {{7, 1, 3}, 10.0f},  // 3: reaches outside the volume
        {{kNaN, 1, 1}, 1},   // 4: not finite: kept
        {{6, 1, 3}, 0.25f},  // 5: room B
    };
    // Indices into the spheres. -1, 6 and 99 name none of the six and must be dropped, not looked
    // up.
    int storage[] = {0, 1, 2, 3, 4, 5, -1, 6, 99};
    IndexList indices(storage, 9, 9);
    scene.m_Query->QuerySphereVisibility(scene.m_Buffer, spheres, 6, indices);
    // The list is both input and output: the kept indices move to the front in their old order and
    // the count shrinks to 4.
    EXPECT_EQ(Indices(storage, storage + indices.GetCount()), (Indices{0, 2, 3, 4}));

    scene.SetGate(0, true);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    int all[] = {5, 1};
    IndexList some(all, 2, 2);
    scene.m_Query->QuerySphereVisibility(scene.m_Buffer, spheres, 6, some);
    EXPECT_EQ(some.GetCount(), 2);

    IndexList empty(nullptr, 0, 0);
    scene.m_Query->QuerySphereVisibility(scene.m_Buffer, spheres, 6, empty);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(OcclusionQuery, QueriesAreMadeOnlyInUsableBlocks)
{
    const Bytes bytes = BuildOcclusionData(samples::TwoRooms(false));
    Data* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    alignas(std::max_align_t) unsigned char block[1024];
    // Leaves room for one spare byte, so that the block started one byte later below is still
    // large enough and can only be refused for its alignment.
    ASSERT_LE(GetQueryBlockSize(), sizeof(block) - 1);
    EXPECT_EQ(CreateQuery(nullptr, sizeof(block), data), nullptr);
    EXPECT_EQ(CreateQuery(block, GetQueryBlockSize() - 1, data), nullptr);
    EXPECT_EQ(CreateQuery(block, sizeof(block), nullptr), nullptr);
    EXPECT_EQ(CreateQuery(block + 1, sizeof(block) - 1, data), nullptr);
    // Exactly the reported size is enough; one byte less was refused above.
    Query* query = CreateQuery(block, GetQueryBlockSize(), data);
    EXPECT_NE(query, nullptr);
    EXPECT_EQ(query->GetData(), data);
    DestroyQuery(query);
    DestroyQuery(nullptr);
    Free(data);
}

// ---- Baker ---------------------------------------------------------------------------------------------

TEST(OcclusionBaker, BakingTheWallsGivesTheHandWrittenSets)
{
    Scene written(samples::TwoRooms(false));
    Scene baked(samples::TwoRooms(true));
    // Both scenes are compared from every cell with the door closed and open, 16 looks each, so
    // each baked set, direct or through the gate, is held against its hand-written twin.
    for (bool open : {false, true})
    {
        written.SetGate(0, open);
        baked.SetGate(0, open);
        for (int cell = 0; cell < samples::kTwoRoomsCells; ++cell)
        {
            // The centre of the cell, by the same formula as the sample scenes: cell 6 gives x = 5
            // and z = 3.
            const float x = 2.0f * float(cell % 4) + 1.0f;
            const float z = 2.0f * float(cell / 4) + 1.0f;
            ASSERT_EQ(written.Look(x, 1, z), kQueryOk);
            ASSERT_EQ(baked.Look(x, 1, z), kQueryOk);
            EXPECT_EQ(baked.VisibleCells(), written.VisibleCells()) << cell << " open " << open;
            EXPECT_EQ(baked.Visible(), written.Visible()) << cell << " open " << open;
        }
    }
}

TEST(OcclusionBaker, BakingTwiceGivesTheSameBytes)
{
    const Bytes first = BuildOcclusionData(samples::TwoDoors());
    const Bytes second = BuildOcclusionData(samples::TwoDoors());
    // Two refused builds would both be empty and compare equal, so this has to be known first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(BuildOcclusionData(samples::TwoRooms(true)), BuildOcclusionData(samples::TwoRooms(true)));
}

TEST(OcclusionBaker, EachDoorShowsWhatLiesInLineWithIt)
{
    Scene scene(samples::TwoDoors());
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kRoomA);
    scene.SetGate(0, true);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    EXPECT_EQ(scene.Visible(), kEverything);
    // The low door lines up with the near row of room B only.
    scene.m_Gates = 0;
    scene.SetGate(1, true);
    ASSERT_EQ(scene.Look(kAx, kAy, kAz), kQueryOk);
    // Objects 4 and 5 are here because they are in the camera's own room. Through the low door
    // come only 2 and 3.
    EXPECT_EQ(scene.Visible(), (Indices{0, 1, 2, 3, 4, 5}));
}

TEST(OcclusionBaker, AFullWallHidesEverythingBeyondIt)
{
    Description scene = samples::TwoRooms(true);
    // With no gate left there is no door that could be opened. The third piece fills z from 1 to 3
    // between the other two, so the wall is closed from z = 0 to 4.
    scene.gates.clear();
    scene.occluders.push_back(Box{{3.9f, 0, 1}, {4.1f, 2, 3}});
    Scene walled(scene);
    ASSERT_EQ(walled.Look(kBx, kBy, kBz), kQueryOk);
    EXPECT_EQ(walled.Visible(), kRoomB);
    // Without any occluder every cell sees every other.
    scene.occluders.clear();
    // The first Scene built its data when it was made, so changing the description since then did
    // not touch it.
    Scene open(scene);
    ASSERT_EQ(open.Look(kBx, kBy, kBz), kQueryOk);
    EXPECT_EQ(open.Visible(), kEverything);
}

// ---- Shadow culler -------------------------------------------------------------------------------------

class ShadowScene : public ::testing::Test
{
protected:
    // The door is closed, so the camera sees room A only. The tests judge casters against this
    // result, which stays in the scene's buffer.
    ShadowScene() : m_Scene(samples::TwoRooms(false)) { EXPECT_EQ(m_Scene.Look(kAx, kAy, kAz), kQueryOk); }

    // Runs the static query with a culler made for one light and returns the object indices kept.
    // The vector towardsLight points to the light, so shadows fall the opposite way.
    Indices StaticCasters(const float towardsLight[3], const std::vector<Box>& receivers = {},
                          const Indices& visibleReceivers = {}, const Frustum* casterVolume = nullptr)
    {
        // The index list needs storage it may write to, so the constant argument is copied. The
        // copy lives until the query below is done with it.
        Indices visible = visibleReceivers;
        IndexList visibleList(visible.data(), int(visible.size()), int(visible.size()));
        ShadowCuller culler(m_Scene.m_Data, m_Scene.m_Visibility, towardsLight, receivers.data(), int(receivers.size()),
                            visibleList, casterVolume);
        int storage[8];
        IndexList list(storage, 8);
        m_Scene.m_Query->QueryStaticShadowCasters(culler, list);
        return Indices(storage, storage + list.GetCount());
    }

    Scene m_Scene;
};

TEST_F(ShadowScene, ACasterInTheHiddenRoomShadowingTheVisibleRoomIsKept)
{
    // Light from +x and above: shadows fall towards -x, from room B through the wall into room A.
    const float fromRight[3] = {1, 0.2f, 0};
    // Object 3 must cross 2.75 units from x = 6.75 to reach room A at x = 4. The light's slope
    // lowers its shadow by 0.55 on the way, from y 0.75 to 1.25 down to 0.2 to 0.7, still above
    // the floor.
    EXPECT_EQ(StaticCasters(fromRight), kEverything);
    // Light from -x: room B's shadows fall further into room B (hidden) and out of the volume where
    // nothing visible stands: dropped.
    const float fromLeft[3] = {-1, 0, 0};
    EXPECT_EQ(StaticCasters(fromLeft), kRoomA);
}

TEST_F(ShadowScene, AVisibleReceiverKeepsTheCastersAboveIt)
{
    const float fromLeft[3] = {-1, 0, 0};
    // A visible receiver beyond the volume at +x, in line with the row z in [0, 2]: objects 2 and 3 shadow it.
    const std::vector<Box> receivers = {Box{{9, 0.5f, 0.5f}, {10, 1.5f, 1.5f}}, Box{{9, 0, 2.5f}, {10, 2, 3.5f}}};
    // Only receiver 0 is named as visible. It spans z from 0.5 to 1.5, where objects 2 and 3 lie.
    // Receiver 1 is in line with objects 6 and 7, which stay out because it is not listed.
    EXPECT_EQ(StaticCasters(fromLeft, receivers, {0}), (Indices{0, 1, 2, 3, 4, 5}));
    // The same receivers not visible: nothing more.
    EXPECT_EQ(StaticCasters(fromLeft, receivers, {}), kRoomA);
    // Indices out of range are ignored; with 0 receivers only the cells count.
    EXPECT_EQ(StaticCasters(fromLeft, receivers, {-1, 2, 99}), kRoomA);
    EXPECT_EQ(StaticCasters(fromLeft, {}, {0}), kRoomA);
}

TEST_F(ShadowScene, DynamicCastersAreAnsweredAsBoxIndices)
{
    const float fromLeft[3] = {-1, 0, 0};
    int none[1];
    IndexList noReceivers(none, 0);
    ShadowCuller culler(m_Scene.m_Data, m_Scene.m_Visibility, fromLeft, nullptr, 0, noReceivers);
    // The light is at -x, so shadows sweep towards +x. A caster is kept when its sweep may reach a
    // visible cell, even if it stands outside the volume itself.
    const Box boxes[] = {
        Box{{6, 0.5f, 0.5f}, {7, 1, 1}},       // room B: dropped
        Box{{1, 0.5f, 0.5f}, {1.5f, 1, 1}},    // room A: kept
        Box{{-3, 0.5f, 0.5f}, {-2, 1, 1}},     // outside at -x, its shadow sweeps into room A: kept
        Box{{20, 0.5f, 0.5f}, {21, 1, 1}},     // outside at +x, sweeping away: dropped
        Box{{kNaN, 0, 0}, {1, 1, 1}},          // not finite: kept
    };
    int storage[2] = {-9, -9};
    IndexList list(storage, 2);
    m_Scene.m_Query->QueryDynamicShadowCasters(culler, boxes, 5, list);
    // Boxes 1, 2 and 4 qualify but only two fit. The list takes the first ones in box order and
    // stops.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(storage[0], 1);
    EXPECT_EQ(storage[1], 2);
    int wide[8];
    IndexList all(wide, 8);
    m_Scene.m_Query->QueryDynamicShadowCasters(culler, boxes, 5, all);
    EXPECT_EQ(Indices(wide, wide + all.GetCount()), (Indices{1, 2, 4}));
    // The list held three indices from the call before, so a count of 0 shows that it is reset
    // even when there are no boxes to go through.
    m_Scene.m_Query->QueryDynamicShadowCasters(culler, nullptr, 5, all);
    EXPECT_EQ(all.GetCount(), 0);
    IndexList zero(wide, 0);
    m_Scene.m_Query->QueryDynamicShadowCasters(culler, boxes, 5, zero);
    EXPECT_EQ(zero.GetCount(), 0);
}

TEST_F(ShadowScene, WithoutAnAnswerOrADirectionEveryCasterIsKept)
{
    const float zero[3] = {0, 0, 0};
    // A zero or NaN direction gives no sweep to test, so no caster can be ruled out and all are
    // kept.
    EXPECT_EQ(StaticCasters(zero), kEverything);
    const float nanDirection[3] = {kNaN, 0, 1};
    EXPECT_EQ(StaticCasters(nanDirection), kEverything);

    // A camera query that found the camera outside leaves the buffer empty: the culler keeps everything.
    ASSERT_EQ(m_Scene.Look(-5, 1, 1), kQueryOutsideVolume);
    // No query has filled this buffer, so it can call no cell hidden. Dropping casters on its word
    // would lose shadows, so all 8 are returned.
    Buffer empty;
    int none[1];
    IndexList noObjects(none, 0);
    Visibility unanswered(&noObjects, &empty);
    const float fromLeft[3] = {-1, 0, 0};
    IndexList noReceivers(none, 0);
    ShadowCuller culler(m_Scene.m_Data, unanswered, fromLeft, nullptr, 0, noReceivers);
    int storage[8];
    IndexList list(storage, 8);
    m_Scene.m_Query->QueryStaticShadowCasters(culler, list);
    EXPECT_EQ(list.GetCount(), 8);
}

TEST_F(ShadowScene, TheCasterVolumeLimitsTheCasters)
{
    const float fromRight[3] = {1, 0, 0};
    // Only z <= 2 lies in the casters' volume.
    const Plane lowerRow[1] = {{{0, 0, -1}, 2.0f}};
    const float position[3] = {kAx, kAy, kAz};
    const Frustum volume(lowerRow, 1, nullptr, position);
    EXPECT_EQ(StaticCasters(fromRight, {}, {}, &volume), (Indices{0, 1, 2, 3}));
}
} // namespace

namespace
{
TEST(OcclusionFrustum, KeepsAtMostTenPlanesAndNeedsNoMatrixWhenGivenPlanes)
{
    Plane planes[12];
    for (int p = 0; p < 12; ++p)
        planes[p] = Plane{{0, 0, 1}, float(p)};
    const float position[3] = {1, 2, 3};
    const Frustum many(planes, 12, nullptr, position);
    ASSERT_EQ(many.GetPlaneCount(), kMaxPlanes);
    // The distance of plane p is p, so 9 in the last slot shows that the first ten are kept in
    // order and the two beyond are left out.
    EXPECT_EQ(many.GetPlanes()[9].distance, 9.0f);
    EXPECT_EQ(many.GetCameraPosition()[2], 3.0f);
    // Neither planes nor matrix: no plane test at all; no position: outside every volume.
    const Frustum bare(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(bare.GetPlaneCount(), 0);
    // A missing position is stored as NaN, and no volume contains NaN. The query below therefore
    // answers "outside" and not a cell picked from a made-up position.
    EXPECT_TRUE(std::isnan(bare.GetCameraPosition()[0]));
    Scene scene(samples::TwoRooms(false));
    EXPECT_EQ(scene.m_Query->QueryPortalVisibility(bare, scene.m_Visibility, kQueryFrustumCull), kQueryOutsideVolume);
}
} // namespace
