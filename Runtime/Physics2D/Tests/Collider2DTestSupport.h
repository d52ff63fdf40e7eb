/*
 * Adds colliders by class ID, reads polygon corners back out of Box2D fixtures and builds outlines
 * to feed in. PolygonVertices gives corners in body space, and SamePoints compares them without
 * regard to the order in which Box2D keeps its hull. The outline builders return plain point
 * lists, which Paths packs into a PolygonPaths.
 */
#pragma once

// Helpers of the collider tests: colliders added from code and the shapes of their fixtures.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

namespace physics2dtest
{
template <class T> T& AddCollider(GameObject& gameObject)
{
    EngineString error;
    Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<T*>(component);
}

inline std::vector<b2Vec2> PolygonVertices(const b2Fixture& fixture)
{
    // The cast is unchecked, so the fixture must hold a polygon; circle and edge fixtures need a
    // cast of their own.
    const auto& shape = static_cast<const b2PolygonShape&>(*const_cast<b2Fixture&>(fixture).GetShape());
    return std::vector<b2Vec2>(shape.m_vertices, shape.m_vertices + shape.m_count);
}

// Whether the two point sets match within tolerance, in any order.
inline bool SamePoints(std::vector<b2Vec2> a, std::vector<b2Vec2> b, float tolerance = 1e-5f)
{
    if (a.size() != b.size())
        return false;
    for (const b2Vec2& p : a)
    {
        auto found =
            std::find_if(b.begin(), b.end(),
                         [&](const b2Vec2& q)
                         { return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance; });
        if (found == b.end())
            return false;
        // A matched point is used up, so {p, p} does not match {p, q} although the sizes agree.
        b.erase(found);
    }
    return true;
}

inline PolygonPaths Paths(const std::vector<std::vector<Vector2f>>& paths)
{
    PolygonPaths poly;
    poly.SetPathCount(int(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
        poly.SetPath(int(i), paths[i].data(), paths[i].size());
    return poly;
}

inline std::vector<Vector2f> SquarePath(float half, float cx = 0.0f, float cy = 0.0f)
{
    return {Vector2f(cx - half, cy - half), Vector2f(cx + half, cy - half), Vector2f(cx + half, cy + half),
            Vector2f(cx - half, cy + half)};
}

inline std::vector<Vector2f> CirclePath(int count, float radius)
{
    std::vector<Vector2f> path;
    for (int i = 0; i < count; ++i)
    {
        // Dividing by count stops short of the full turn, so the first point is not repeated: 8
        // points lie 45 degrees apart.
        float t = 6.2831855f * float(i) / float(count);
        path.push_back(Vector2f(radius * std::cos(t), radius * std::sin(t)));
    }
    return path;
}

inline Quaternionf TurnAboutZ(float degrees)
{
    // A quaternion holds half the angle: 90 degrees give the sine and cosine of 45, about 0.707
    // each.
    float half = degrees * 0.017453292f * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}
} // namespace physics2dtest
