/*
 * Checks that the managed math value types can be read in place as the engine's native types.
 * Sizes and field offsets are compared at compile time through two macros, so a mismatch there
 * stops the build. The runtime test then copies the bytes of one type into the other and reads
 * them back, which also covers how engine accessors such as Get and GetPacked interpret those
 * bytes. It works on local values only and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Plane.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

// The bindings read the managed values in place as the engine's types: same size, same field offsets.
#define EXPECT_SAME_FIELD(MANAGED, MFIELD, NATIVE, NFIELD)                                                   \
    static_assert(offsetof(MANAGED, MFIELD) == offsetof(NATIVE, NFIELD), #MANAGED "." #MFIELD)
// Expands to two assertions, the last without its semicolon, which the use supplies. Trivial
// copyability is required as well as size because the values are moved as raw bytes.
#define EXPECT_SAME_SIZE(MANAGED, NATIVE)                                                                    \
    static_assert(sizeof(MANAGED) == sizeof(NATIVE), #MANAGED);                                              \
    static_assert(std::is_trivially_copyable_v<MANAGED>, #MANAGED)

namespace kv = kavraengine;

EXPECT_SAME_SIZE(kv::Vector2, Vector2f);
EXPECT_SAME_FIELD(kv::Vector2, y, Vector2f, y);
EXPECT_SAME_SIZE(kv::Vector3, Vector3f);
EXPECT_SAME_FIELD(kv::Vector3, y, Vector3f, y);
EXPECT_SAME_FIELD(kv::Vector3, z, Vector3f, z);
EXPECT_SAME_SIZE(kv::Vector4, Vector4f);
EXPECT_SAME_FIELD(kv::Vector4, z, Vector4f, z);
EXPECT_SAME_FIELD(kv::Vector4, w, Vector4f, w);
EXPECT_SAME_SIZE(kv::Quaternion, Quaternionf);
EXPECT_SAME_FIELD(kv::Quaternion, w, Quaternionf, w);
EXPECT_SAME_SIZE(kv::Matrix4x4, Matrix4x4f);
// Column-major on both sides: element (row 1, column 2) is flat index 9.
static_assert(offsetof(kv::Matrix4x4, m12) == 9 * sizeof(float));
// Row 3, column 3 gives 3 + 4 * 3 = 15, the last of the 16 floats.
static_assert(offsetof(kv::Matrix4x4, m33) == 15 * sizeof(float));
EXPECT_SAME_SIZE(kv::Color, ColorRGBAf);
EXPECT_SAME_FIELD(kv::Color, g, ColorRGBAf, g);
EXPECT_SAME_FIELD(kv::Color, a, ColorRGBAf, a);
EXPECT_SAME_SIZE(kv::Color32, ColorRGBA32);
EXPECT_SAME_FIELD(kv::Color32, g, ColorRGBA32, g);
EXPECT_SAME_FIELD(kv::Color32, a, ColorRGBA32, a);
EXPECT_SAME_SIZE(kv::Rect, Rectf);
EXPECT_SAME_FIELD(kv::Rect, width, Rectf, width);
EXPECT_SAME_FIELD(kv::Rect, height, Rectf, height);
EXPECT_SAME_SIZE(kv::Bounds, AABB);
EXPECT_SAME_FIELD(kv::Bounds, m_Extents, AABB, m_Extent);
EXPECT_SAME_SIZE(kv::Ray, ::Ray);
EXPECT_SAME_FIELD(kv::Ray, m_Direction, ::Ray, direction);
EXPECT_SAME_SIZE(kv::Plane, ::Plane);
EXPECT_SAME_FIELD(kv::Plane, m_Distance, ::Plane, distance);

namespace
{
// The same bytes read through the other type give the same values, field by field.
template <class To, class From> To Reinterpret(const From& from)
{
    // The sizes must match before the copy: a larger To would make memcpy read past the end of
    // from.
    static_assert(sizeof(To) == sizeof(From));
    // To needs a default constructor; whatever it sets is overwritten, since the copy covers all
    // sizeof(To) bytes.
    To to;
    static_assert(std::is_trivially_copyable_v<To>);
    // Copying the bytes avoids the aliasing violation that reading from through a To pointer would
    // be.
    std::memcpy(static_cast<void*>(&to), &from, sizeof(To));
    return to;
}

TEST(ManagedMathLayout, EngineTypesReadTheManagedFields)
{
    // The two values checked are the third and fourth floats, the last of the centre and the first
    // of the extents, so they sit on either side of the border between the fields.
    const AABB box = Reinterpret<AABB>(kv::Bounds{{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(box.GetCenter().z, 3.0f);
    EXPECT_EQ(box.GetExtent().x, 4.0f);
    const ::Ray ray = Reinterpret<::Ray>(kv::Ray{{1, 2, 3}, {0, 0, 1}});
    EXPECT_EQ(ray.origin.y, 2.0f);
    EXPECT_EQ(ray.direction.z, 1.0f);
    const ColorRGBA32 packed = Reinterpret<ColorRGBA32>(kv::Color32{1, 2, 3, 4});
    // r is the lowest byte of the little-endian word.
    EXPECT_EQ(packed.GetPacked(), 0x04030201u);
    // This one goes the other way, from the engine's plane to the managed one, with the distance
    // following the three normal components.
    const kv::Plane plane = Reinterpret<kv::Plane>(::Plane(0.0f, 1.0f, 0.0f, -2.0f));
    EXPECT_EQ(plane.m_Normal.y, 1.0f);
    EXPECT_EQ(plane.m_Distance, -2.0f);
    // The height is the last of the four floats, so a side that stored a maximum corner instead of
    // a size would not give 4.
    const Rectf rect = Reinterpret<Rectf>(kv::Rect{1, 2, 3, 4});
    EXPECT_EQ(rect.height, 4.0f);
    // The other elements are zero, so a transposed reading shows up: m12 sits at flat index 1 + 4
    // * 2 = 9, whereas a row-major Get(1, 2) would read index 6 and return 0.
    kv::Matrix4x4 managed{};
    managed.m12 = 7.0f;
    managed.m03 = 5.0f;
    const Matrix4x4f matrix = Reinterpret<Matrix4x4f>(managed);
    EXPECT_EQ(matrix.Get(1, 2), 7.0f);
    EXPECT_EQ(matrix.Get(0, 3), 5.0f);
}
} // namespace
