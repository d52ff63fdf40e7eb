#pragma once

// PolygonColliderBase2D: a collider whose shape is a set of closed paths in its local space. Box2D takes
// only convex polygons of at most 8 vertices, so the paths are carried into body space, tessellated with
// the odd winding rule into convex pieces of at most 8 vertices, and every piece that makes a valid
// polygon becomes one fixture; the others are dropped one by one. PolygonCollider2D holds the paths.
// Main thread only.

#include <cstddef>
#include <vector>

#include "Runtime/Graphics/PolygonPaths.h"
#include "Runtime/Physics2D/Collider2D.h"

class b2PolygonShape;

class PolygonColliderBase2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(PolygonColliderBase2D, Collider2D)

    // Squared distance [m^2] at or below which a path or piece point is welded to the previous one.
    static constexpr float kWeldSquared = 2.5e-5f;
    // A path with a point farther than 10^6 from the body origin (squared) is left out.
    static constexpr float kMaxSquaredDistance = 1e12f;

    PolygonColliderBase2D(MemoryLabel label, ObjectCreateMode mode);
    ~PolygonColliderBase2D() override;

    // Nothing when the first path has fewer than 3 points; otherwise one fixture per valid piece.
    void Create(const Rigidbody2D* ignore) override;
    virtual const PolygonPaths& GetPoly() const = 0;

    // The valid convex pieces of the paths carried into body space by matrix, in the tessellator's
    // order; false when none.
    bool TessellatePaths(std::vector<b2PolygonShape>& pieces, const Matrix4x4f& matrix) const;
    // The path carried into body space, points welded to the previous written one left out; returns the
    // number written to out (room for count points). A non-finite or far point refuses the whole path: 0.
    static size_t TransformPath(const Vector2f* path, size_t count, const Matrix4x4f& matrix, Vector2f* out);
};

class PolygonCollider2D : public PolygonColliderBase2D
{
    DECLARE_OBJECT_CLASS(PolygonCollider2D, PolygonColliderBase2D)

    PolygonCollider2D(MemoryLabel label, ObjectCreateMode mode);
    ~PolygonCollider2D() override;

    // The unit regular pentagon.
    void Reset() override;
    // A pentagon fitted to the renderer bounds, else the unit pentagon.
    void ApplyDefaultsOnCreate() override;

    // Stored form after the collider's: "m_Poly" ("Polygon2D").
    DECLARE_OBJECT_SERIALIZE()

    const PolygonPaths& GetPoly() const override { return m_Poly; }
    // Replaces the paths and re-creates the fixtures.
    void SetPoly(const PolygonPaths& poly);

private:
    PolygonPaths m_Poly;
};

// One path of count points around (cx, cy) with radii rx, ry: the first straight above the centre, the
// others clockwise.
void MakeRegularPolygon(int count, float rx, float ry, float cx, float cy, PolygonPaths& polygon);
