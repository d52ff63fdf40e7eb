/*
 * Checks the halo record list and the vertex builder on plain values, with no manager, component
 * or graphics device. The list tests follow handles through adding, updating and deleting, since a
 * handle is an owner's only link to its record. The geometry tests hand records, a view matrix and
 * a culling mask to the builder and compare the returned halo count and the vertices it writes.
 * The caller owns the output buffer and must size it before the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Effects/HaloGeometry.h"

namespace
{
// Keeps the stored order, so one comparison checks both which records are left and how they are
// arranged.
std::vector<int> Handles(const HaloRecordList& list)
{
    std::vector<int> handles;
    for (const HaloRecord& record : list.GetRecords())
        handles.push_back(record.handle);
    return handles;
}

TEST(HaloRecords, HandlesGrowAndDeletionKeepsOrder)
{
    HaloRecordList list;
    EXPECT_EQ(list.AddHalo(), 1);
    EXPECT_EQ(list.AddHalo(), 2);
    EXPECT_EQ(list.AddHalo(), 3);
    // This reference points into the list's storage, so it is read only before the next deletion
    // or addition.
    const HaloRecord& fresh = list.GetRecords()[0];
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    list.DeleteHalo(2);
    EXPECT_EQ(Handles(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.AddHalo(), 4);
    // A freed handle is not given again, so its stale owner touches nothing.
    list.DeleteHalo(4);
    // Handle 4 was the newest when it was deleted, so numbering from the highest live handle would
    // return 4 again. Getting 5 shows that the count runs on regardless of deletions.
    EXPECT_EQ(list.AddHalo(), 5);
    list.DeleteHalo(4);
    list.UpdateHalo(4, Vector3f(1, 2, 3), ColorRGBA32(9, 9, 9, 9), 7.0f, 8);
    EXPECT_EQ(Handles(list), (std::vector<int>{1, 3, 5}));
    // A stale update that hit some other record would show here as size 7.
    for (const HaloRecord& record : list.GetRecords())
        EXPECT_EQ(record.size, 1.0f);
    list.UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(9, 8, 7, 6), 7.0f, 8);
    EXPECT_EQ(list.GetRecords()[1].position.y, 2.0f);
    EXPECT_EQ(list.GetRecords()[1].color, ColorRGBA32(9, 8, 7, 6));
    EXPECT_EQ(list.GetRecords()[1].size, 7.0f);
    EXPECT_EQ(list.GetRecords()[1].layerMask, 8u);
}

TEST(HaloRecords, RefusesMoreThanOneStripHolds)
{
    HaloRecordList list;
    // Handles start at 1, which leaves 0 free to report a refusal.
    for (int i = 0; i < kMaxHaloCount; ++i)
        ASSERT_EQ(list.AddHalo(), i + 1);
    EXPECT_EQ(list.AddHalo(), 0);
    EXPECT_EQ(list.GetRecords().size(), size_t(kMaxHaloCount));
}

TEST(HaloGeometry, FadeNearTheCamera)
{
    const ColorRGBA32 color(200, 100, 50, 255);
    struct Case
    {
        float z;
        ColorRGBA32 expected;
    };
    // With size 5 the fade runs from depth 5 to depth 10. Halfway, at 7.5, k is 129 and each
    // channel becomes channel * k / 256, rounded down: 200 * 129 / 256 = 100.78 gives 100. At k =
    // 1 even 255 falls to 0.
    const Case cases[] = {
        {-10.0f, color},                        // two sizes or more: full colour
        {-7.5f, ColorRGBA32(100, 50, 25, 128)}, // k = 129
        {-5.0f, ColorRGBA32(0, 0, 0, 0)},       // k = 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadeHaloColor(color, c.z, 5.0f), c.expected) << c.z;
}

TEST(HaloGeometry, StripVerticesOfOneHalo)
{
    HaloRecord record;
    record.position = Vector3f(1, 2, -10);
    record.color = ColorRGBA32(10, 20, 30, 40);
    record.size = 2.0f;
    record.layerMask = 1u << 3;
    Matrix4x4f identity;
    identity.SetIdentity();
    std::vector<HaloVertex> out(kHaloVertexCount);
    ASSERT_EQ(BuildHaloVertices(&record, 1, identity, ~0u, out.data()), 1);

    // The view looks down negative z, so adding 0.333 * size moves the centre toward the camera,
    // here from -10 to -9.334. The ring stays at -10.
    const Vector3f c(1, 2, -10 + 0.333f * 2);
    struct Expected
    {
        float x, y, z, u, v;
    };
    std::vector<Expected> expected = {{c.x, c.y, c.z, 0.5f, 0.5f}, {c.x, c.y, c.z, 0.5f, 0.5f}};
    // Each row is an x and y offset in units of the size, then u and v, where u = (x + 1) / 2 and
    // v = (y + 1) / 2. The ninth point repeats the first to close the ring.
    const float ring[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0}, {1, 0, 1, 0.5f},
                              {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
    for (const auto& r : ring)
    {
        expected.push_back({1 + r[0] * 2, 2 + r[1] * 2, -10, r[2], r[3]});
        expected.push_back({c.x, c.y, c.z, 0.5f, 0.5f});
    }
    // Two leading centres, nine pairs of ring point and centre, and this last centre make 21
    // vertices. The repeated centres at both ends give triangles without area, which lets
    // consecutive halos share one strip.
    expected.push_back({c.x, c.y, c.z, 0.5f, 0.5f});
    ASSERT_EQ(expected.size(), size_t(kHaloVertexCount));
    for (int i = 0; i < kHaloVertexCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(out[i].position.x, expected[i].x);
        EXPECT_FLOAT_EQ(out[i].position.y, expected[i].y);
        EXPECT_FLOAT_EQ(out[i].position.z, expected[i].z);
        EXPECT_EQ(out[i].uv.x, expected[i].u);
        EXPECT_EQ(out[i].uv.y, expected[i].v);
        // Depth 10 is more than twice the size of 2, so no fade applies.
        EXPECT_EQ(out[i].color, record.color);
    }
}

TEST(HaloGeometry, WhichHalosAreDrawn)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -2)); // the camera two units behind the world origin
    struct Case
    {
        const char* name;
        float worldZ;
        float size;
        uint32_t layerMask;
        bool drawn;
    };
    // The view adds -2 to each worldZ, so -3 lands at depth -5, exactly one size away. That halo
    // still counts as drawn, although its faded colour is 0 in every channel.
    const Case cases[] = {
        {"far in front", -8.0f, 5.0f, 1, true},   // depth -10
        {"within one size", -2.0f, 5.0f, 1, false}, // depth -4
        {"at one size", -3.0f, 5.0f, 1, true},      // depth -5
        {"at the camera", 2.0f, 5.0f, 1, false},
        {"behind", 10.0f, 5.0f, 1, false},
        {"layer not culled in", -8.0f, 5.0f, 2, false},
        {"size 0", -8.0f, 0.0f, 1, false},
        {"negative size", 10.0f, -5.0f, 1, false},
    };
    std::vector<HaloVertex> out(kHaloVertexCount);
    for (const Case& c : cases)
    {
        HaloRecord record;
        record.position = Vector3f(0, 0, c.worldZ);
        record.size = c.size;
        record.layerMask = c.layerMask;
        EXPECT_EQ(BuildHaloVertices(&record, 1, view, 1u, out.data()), c.drawn ? 1 : 0) << c.name;
    }

    // Skipped halos leave no gap: two drawn halos fill exactly two blocks.
    HaloRecord records[3];
    records[0].position = Vector3f(0, 0, -8);
    records[1].position = Vector3f(0, 0, 5);
    records[2].position = Vector3f(3, 0, -8);
    // Room for all three records, because the number left out is known only once the builder
    // returns.
    std::vector<HaloVertex> two(3 * kHaloVertexCount);
    ASSERT_EQ(BuildHaloVertices(records, 3, view, 1u, two.data()), 2);
    // The second block opens with the centre of records[2]. The pull toward the camera changes
    // only z, so x is still 3.
    EXPECT_FLOAT_EQ(two[kHaloVertexCount].position.x, 3.0f);
}
} // namespace
