/*
 * Builds Bullet shapes for triangle meshes, convex hulls, height fields and wheels, and corrects
 * sphere contacts on the inner edges of meshes and height fields. MakeMeshOrWheelShape checks the
 * actor and the owner of the data, creates the Bullet shape and wraps it in a kit shape, which
 * holds a reference on its shared data until it is destroyed. Smooth shapes also get edge
 * information, which AdjustSmoothContact later finds by walking from a contact's triangle wrapper
 * up to the kit shape. Sdk creates and releases the height fields, and refuses to release one that
 * still has references.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "Platform/PhysicsKit/KitBullet.h"

// Triangle-mesh, convex and height-field shapes, the wheel's construction, height fields, and the
// smooth-sphere contact adjustment. A triangle-mesh shape is its own scale-1 btScaledBvhTriangleMeshShape
// over the mesh's shared btBvhTriangleMeshShape, so each shape keeps its own user pointer. A height-field
// shape is a btHeightfieldTerrainShape over the height field's samples; Bullet centres it on its bounds,
// so the shape carries the offset that puts vertex (0, 0) at its frame's origin.

namespace PhysicsKit
{
namespace
{
// True for a finite value above 0 and up to kMaximumCoordinate; NaN and infinity fail the first
// test.
bool Positive(float value)
{
    return std::isfinite(value) && value > 0.0f && value <= kMaximumCoordinate;
}

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The farthest of `count` points (3 floats each) from the origin.
float FarthestPoint(const float* points, size_t count)
{
    // Starting from 0 makes an empty point set give 0, so a caller's bound is then the offset
    // alone.
    float farthest = 0.0f;
    for (size_t i = 0; i < count; ++i)
        farthest = std::max(farthest, Length(Vec3{points[3 * i], points[3 * i + 1], points[3 * i + 2]}));
    return farthest;
}

// The two concave types: they share the ban on plain dynamic actors and the smooth-edge contact
// handling.
bool IsMeshLike(ShapeType type)
{
    return type == ShapeType::kMesh || type == ShapeType::kHeightField;
}
} // namespace

// Descriptions --------------------------------------------------------------------------------------------
bool TriangleMeshShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && meshData != nullptr;
}

bool ConvexShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && meshData != nullptr;
}

bool HeightFieldShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && heightField != nullptr && Positive(heightScale) && Positive(rowScale) &&
           Positive(columnScale);
}

// The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass the
// sample limit. A stride of at least 4 leaves room for the 32-bit sample that CreateHeightField
// reads at each step.
bool HeightFieldDesc::IsValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && uint64_t(nbRows) * nbColumns <= kMaximumHeightFieldSamples &&
           format == 0 && sampleStride >= 4 && samples != nullptr;
}

// Bounds a shape from its description alone, before any Shape exists. The GetReach overrides below
// use the same formulas, so a change to one belongs in the other too.
float ExtraShapeReach(const ShapeDesc& desc)
{
    // Offset plus farthest point is an upper bound whatever the local rotation: a mesh moved by 3
    // with a vertex 4 from its own origin reaches at most 7.
    const float offset = Length(desc.localPose.t);
    switch (desc.GetType())
    {
    case ShapeType::kMesh:
    {
        const TriangleMesh* mesh = static_cast<const TriangleMeshShapeDesc&>(desc).meshData;
        return mesh == nullptr ? offset : offset + FarthestPoint(mesh->GetPoints(), mesh->GetNbVertices());
    }
    case ShapeType::kConvex:
    {
        const ConvexMesh* mesh = static_cast<const ConvexShapeDesc&>(desc).meshData;
        return mesh == nullptr ? offset : offset + FarthestPoint(mesh->GetPoints(), mesh->GetNbVertices());
    }
    case ShapeType::kHeightField:
    {
        const auto& field = static_cast<const HeightFieldShapeDesc&>(desc);
        // Missing data leaves the offset alone instead of being dereferenced.
        if (field.heightField == nullptr)
            return offset;
        // n rows span n - 1 cells: 5 rows at rowScale 2 reach x = 8.
        const float x = float(field.heightField->GetNbRows() - 1) * field.rowScale;
        const float z = float(field.heightField->GetNbColumns() - 1) * field.columnScale;
        // 32768 is the largest magnitude of a signed 16-bit height, so the bound holds for any
        // samples without reading them.
        const float y = 32768.0f * field.heightScale;
        return offset + std::sqrt(x * x + y * y + z * z);
    }
    case ShapeType::kWheel:
    {
        const auto& wheel = static_cast<const WheelShapeDesc&>(desc);
        // The suspension ray runs radius + travel from the shape's origin, which is farther than
        // the wheel's own sphere.
        return offset + wheel.radius + wheel.suspensionTravel;
    }
    default:
        break;
    }
    // A type not handled here gets the largest finite float, so it exceeds any ordinary distance
    // limit.
    return 3.4028235e38f;
}

// Shapes --------------------------------------------------------------------------------------------------
TriangleMeshShape::TriangleMeshShape(Actor& actor, const TriangleMeshShapeDesc& desc, btCollisionShape* shape)
    : Shape(actor, desc, shape), m_Mesh(desc.meshData), m_MeshFlags(desc.meshFlags)
{
    // The Bullet shape only points at the mesh's shared BVH, so the mesh must outlive this shape;
    // the destructor gives the reference back.
    m_Mesh->AddReference();
    // Bullet's edge utility reaches a mesh through a collision object. This one carries just the
    // shape and a pose, which AdjustSmoothContact sets for each contact.
    m_EdgeObject = new btCollisionObject();
    m_EdgeObject->setCollisionShape(shape);
}

TriangleMeshShape::~TriangleMeshShape()
{
    delete m_EdgeObject;
    m_Mesh->DropReference();
}

void TriangleMeshShape::SaveToDesc(TriangleMeshShapeDesc& desc) const
{
    SaveShapeFields(desc);
    // The description receives a plain pointer and no reference, so it does not keep the mesh
    // alive.
    desc.meshData = m_Mesh;
    desc.meshFlags = m_MeshFlags;
}

float TriangleMeshShape::GetReach() const
{
    // Walks all the vertices on each call; nothing is cached, so a changed local pose is taken
    // into account.
    return Length(m_LocalPose.t) + FarthestPoint(m_Mesh->GetPoints(), m_Mesh->GetNbVertices());
}

ConvexShape::ConvexShape(Actor& actor, const ConvexShapeDesc& desc, btCollisionShape* shape)
    : Shape(actor, desc, shape), m_Mesh(desc.meshData), m_MeshFlags(desc.meshFlags)
{
    m_Mesh->AddReference();
}

ConvexShape::~ConvexShape()
{
    m_Mesh->DropReference();
}

void ConvexShape::SaveToDesc(ConvexShapeDesc& desc) const
{
    SaveShapeFields(desc);
    desc.meshData = m_Mesh;
    desc.meshFlags = m_MeshFlags;
}

float ConvexShape::GetVolume() const
{
    // The volume belongs to the mesh, since the hull is used at its own scale.
    return m_Mesh->GetVolume();
}

float ConvexShape::GetReach() const
{
    return Length(m_LocalPose.t) + FarthestPoint(m_Mesh->GetPoints(), m_Mesh->GetNbVertices());
}

HeightFieldShape::HeightFieldShape(Actor& actor, const HeightFieldShapeDesc& desc, btCollisionShape* shape)
    : Shape(actor, desc, shape), m_HeightField(desc.heightField), m_HeightScale(desc.heightScale),
      m_RowScale(desc.rowScale), m_ColumnScale(desc.columnScale), m_MeshFlags(desc.meshFlags),
      m_MaterialIndexHighBits(desc.materialIndexHighBits), m_HoleMaterial(desc.holeMaterial)
{
    // Bullet's terrain shape reads the heights in place rather than copying them, so the height
    // field must stay alive as long as the shape.
    m_HeightField->AddReference();
    // Bullet centres the grid on its bounds: vertex (0, 0) must sit at the shape's origin.
    auto* field = static_cast<btHeightfieldTerrainShape*>(shape);
    btVector3 corner;
    // getVertex applies the local scaling, so the scaling must be set before this constructor
    // runs. With 3 rows, rowScale 2 and scaled heights from 0 to 1, a corner of height 0 lies at x
    // = -2, y = -0.5, and the offset becomes +2 and +0.5.
    field->getVertex(0, 0, corner);
    // The height stays in the wanted position: vertex (0, 0) belongs above the origin by its own
    // scaled height, not at y = 0.
    const btVector3 wanted(0.0f, float(m_HeightField->GetHeight(0, 0)) * m_HeightScale, 0.0f);
    m_BulletOffset.t = FromBullet(wanted - corner);
    m_HasBulletOffset = true;
    m_EdgeObject = new btCollisionObject();
    m_EdgeObject->setCollisionShape(shape);
}

HeightFieldShape::~HeightFieldShape()
{
    delete m_EdgeObject;
    // The edge map is built for this shape alone, unlike a triangle mesh's map, which the mesh
    // holds for all its shapes. It is null without smooth collisions, and deleting null does
    // nothing.
    delete m_TriangleInfo;
    m_HeightField->DropReference();
}

void HeightFieldShape::SaveToDesc(HeightFieldShapeDesc& desc) const
{
    SaveShapeFields(desc);
    desc.heightField = m_HeightField;
    desc.heightScale = m_HeightScale;
    desc.rowScale = m_RowScale;
    desc.columnScale = m_ColumnScale;
    desc.materialIndexHighBits = m_MaterialIndexHighBits;
    desc.holeMaterial = m_HoleMaterial;
    desc.meshFlags = m_MeshFlags;
}

float HeightFieldShape::GetReach() const
{
    const float x = float(m_HeightField->GetNbRows() - 1) * m_RowScale;
    const float z = float(m_HeightField->GetNbColumns() - 1) * m_ColumnScale;
    // Uses the full 16-bit range rather than the field's real extremes, to agree with
    // ExtraShapeReach.
    const float y = 32768.0f * m_HeightScale;
    return Length(m_LocalPose.t) + std::sqrt(x * x + y * y + z * z);
}

// Bullet splits the cell of vertex (r, c) into (r, c), (r, c + 1), (r + 1, c) and (r + 1, c), (r, c + 1),
// (r + 1, c + 1).
bool HeightFieldShape::GetTriangle(uint32_t face, Vec3 corners[3]) const
{
    const uint32_t rows = m_HeightField->GetNbRows(), columns = m_HeightField->GetNbColumns();
    // Two faces per cell, numbered over all the columns. With 3 rows and 4 columns, face 13 is
    // cell 6, so r = 1, c = 2, and being odd it is the second triangle: (2, 2), (1, 3), (2, 3).
    const uint32_t cell = face / 2;
    const uint32_t r = cell / columns, c = cell % columns;
    // The last row and last column start no cell, yet the numbering still counts them: with 4
    // columns, faces 6 and 7 fall on column 3 and are refused. The corners are left untouched
    // then.
    if (r + 1 >= rows || c + 1 >= columns)
        return false;
    auto at = [&](uint32_t row, uint32_t column) {
        return Vec3{float(row) * m_RowScale, float(m_HeightField->GetHeight(row, column)) * m_HeightScale,
                    float(column) * m_ColumnScale};
    };
    // Both halves are wound so that their normals point towards +y on a flat field.
    if ((face & 1) == 0)
    {
        corners[0] = at(r, c);
        corners[1] = at(r, c + 1);
        corners[2] = at(r + 1, c);
    }
    else
    {
        corners[0] = at(r + 1, c);
        corners[1] = at(r, c + 1);
        corners[2] = at(r + 1, c + 1);
    }
    return true;
}

// The casts in these four methods rest on m_Type alone, so each type value must be paired with its
// own class when a shape is constructed.
HeightFieldShape* Shape::IsHeightField()
{
    return m_Type == ShapeType::kHeightField ? static_cast<HeightFieldShape*>(this) : nullptr;
}
TriangleMeshShape* Shape::IsTriangleMesh()
{
    return m_Type == ShapeType::kMesh ? static_cast<TriangleMeshShape*>(this) : nullptr;
}
ConvexShape* Shape::IsConvexMesh()
{
    return m_Type == ShapeType::kConvex ? static_cast<ConvexShape*>(this) : nullptr;
}
WheelShape* Shape::IsWheel()
{
    return m_Type == ShapeType::kWheel ? static_cast<WheelShape*>(this) : nullptr;
}

// The offset is applied first, in the shape's frame, and the local pose after it. Reversing the
// product would leave the offset unrotated and move a turned height field away from its origin.
Mat34 Shape::GetBulletLocalPose() const
{
    if (!m_HasBulletOffset)
        return m_LocalPose;
    return FromBullet(ToBullet(m_LocalPose) * ToBullet(m_BulletOffset));
}

namespace
{
btTriangleInfoMap* MeshEdgeInfo(TriangleMesh& mesh)
{
    // Built on first use and kept with the mesh, so further smooth shapes over the same mesh reuse
    // it. Generating it also attaches the map to the shared BVH shape, where the edge utility
    // looks for it.
    TriangleMeshBullet& bullet = mesh.GetBullet();
    if (bullet.edges == nullptr)
    {
        bullet.edges = new btTriangleInfoMap();
        btGenerateInternalEdgeInfo(bullet.shape, bullet.edges);
    }
    return bullet.edges;
}
} // namespace

// The shapes of this file, made for Actor::MakeShape once the common checks have passed.
Shape* MakeMeshOrWheelShape(Actor& actor, const ShapeDesc& desc, const char* operation)
{
    // Each failure is reported and returns null before anything is allocated for the shape. The
    // data pointers are dereferenced unchecked, so the description's IsValid must have passed
    // already.
    Sdk& sdk = actor.GetSdk();
    // A kinematic actor counts as dynamic in the kit, so it has to be told apart before concave
    // shapes are refused.
    const bool kinematic = actor.IsDynamic() && actor.ReadBodyFlag(kBodyKinematic);
    if (IsMeshLike(desc.GetType()) && actor.IsDynamic() && !kinematic)
    {
        KIT_ERROR(sdk, kErrorInvalidParameter,
                  std::string(operation) +
                      ": triangle meshes and height fields need a static or kinematic actor (no dynamic "
                      "concave collision)");
        return nullptr;
    }
    switch (desc.GetType())
    {
    case ShapeType::kMesh:
    {
        const auto& mesh = static_cast<const TriangleMeshShapeDesc&>(desc);
        // Ownership is tested by address among this SDK's meshes, so a mesh made by another SDK is
        // refused.
        if (!sdk.OwnsTriangleMesh(*mesh.meshData))
        {
            KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": the mesh is not of this SDK");
            return nullptr;
        }
        if ((mesh.meshFlags & kMeshSmoothSphereCollisions) != 0)
            MeshEdgeInfo(*mesh.meshData);
        // A wrapper at scale 1 changes no geometry; it gives each kit shape a Bullet object of its
        // own while the BVH stays shared.
        auto* bullet = new btScaledBvhTriangleMeshShape(mesh.meshData->GetBullet().shape, btVector3(1, 1, 1));
        return new TriangleMeshShape(actor, mesh, bullet);
    }
    case ShapeType::kConvex:
    {
        const auto& convex = static_cast<const ConvexShapeDesc&>(desc);
        if (!sdk.OwnsConvexMesh(*convex.meshData))
        {
            KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": the mesh is not of this SDK");
            return nullptr;
        }
        const ConvexMesh& mesh = *convex.meshData;
        // 12 is the byte stride of three packed floats. Bullet copies the points into the hull
        // shape.
        auto* bullet = new btConvexHullShape(mesh.GetPoints(), int(mesh.GetNbVertices()), 12);
        return new ConvexShape(actor, convex, bullet);
    }
    case ShapeType::kHeightField:
    {
        const auto& field = static_cast<const HeightFieldShapeDesc&>(desc);
        if (!sdk.OwnsHeightField(*field.heightField))
        {
            KIT_ERROR(sdk, kErrorInvalidParameter,
                      std::string(operation) + ": the height field is not of this SDK");
            return nullptr;
        }
        const HeightField& data = *field.heightField;
        // Rows run along x and columns along z, matching the column-after-column order of
        // GetBulletHeights. The 1 selects y as the up axis, and false keeps the unflipped diagonal
        // that GetTriangle assumes.
        auto* bullet = new btHeightfieldTerrainShape(
            int(data.GetNbRows()), int(data.GetNbColumns()), data.GetBulletHeights().data(), field.heightScale,
            float(data.GetMinHeight()) * field.heightScale, float(data.GetMaxHeight()) * field.heightScale, 1,
            false);
        // Heights are already scaled through heightScale, so y stays 1 here. This must come before
        // the HeightFieldShape constructor, which measures the scaled corner.
        bullet->setLocalScaling(btVector3(field.rowScale, 1.0f, field.columnScale));
        auto* shape = new HeightFieldShape(actor, field, bullet);
        if ((field.meshFlags & kMeshSmoothSphereCollisions) != 0)
        {
            // The map depends on the scaled triangles, so it is made per shape, after the scaling
            // is set. Its presence is what makes EdgeObject return an object.
            shape->m_TriangleInfo = new btTriangleInfoMap();
            btGenerateInternalEdgeInfo(bullet, shape->m_TriangleInfo);
        }
        return shape;
    }
    case ShapeType::kWheel:
    {
        const auto& wheel = static_cast<const WheelShapeDesc&>(desc);
        if (!actor.IsDynamic())
        {
            KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": a wheel needs a dynamic actor");
            return nullptr;
        }
        // The sphere gives the wheel a Bullet shape to hold; IsSolid keeps wheels out of the
        // actor's collision.
        return new WheelShape(actor, wheel, new btSphereShape(wheel.radius));
    }
    default:
        break;
    }
    KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": unknown shape type");
    return nullptr;
}

// Smooth spheres ------------------------------------------------------------------------------------------
namespace
{
// Bullet's edge utility expects the mesh as the manifold's body B; the point is turned round for it when
// the mesh is body A.
void SwapSides(btManifoldPoint& point)
{
    std::swap(point.m_localPointA, point.m_localPointB);
    std::swap(point.m_positionWorldOnA, point.m_positionWorldOnB);
    // The normal points from B towards A, so exchanging the sides reverses it. Calling this twice
    // restores the point.
    point.m_normalWorldOnB = -point.m_normalWorldOnB;
    std::swap(point.m_partId0, point.m_partId1);
    std::swap(point.m_index0, point.m_index1);
}

// The kit shape a wrapper belongs to: the triangle of a mesh names the mesh's wrapper as its parent.
// The edge utility only turns the normal: the point keeps the distance it had to the edge, which for a
// neighbour of the face under the shape is often positive, and one such point in the shared manifold lets
// the shape sink for a step. With the face normal the distance is the other shape's (A's) deepest point
// against the face's plane.
void Reproject(btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
               const btCollisionObjectWrapper& other)
{
    // Only convex shapes have a support function; against anything else the point keeps its
    // distance and takes just the new normal.
    if (!other.getCollisionShape()->isConvex())
        return;
    const auto* convex = static_cast<const btConvexShape*>(other.getCollisionShape());
    const btVector3& normal = point.m_normalWorldOnB;
    const btTransform& otherWorld = other.getWorldTransform();
    // Multiplying by the transposed basis turns the world direction into the other shape's frame,
    // since a rotation's transpose is its inverse. The support point against the normal is the one
    // deepest towards the face.
    const btVector3 deepest =
        otherWorld * convex->localGetSupportingVertex(otherWorld.getBasis().transpose() * -normal);
    const auto* face = static_cast<const btTriangleShape*>(triangle.getCollisionShape());
    // Any corner of the triangle would do, as all three have the same distance along the face
    // normal.
    const btVector3 onPlane = triangle.getWorldTransform() * face->m_vertices1[0];
    // Negative means penetration. A sphere of radius 0.5 centred 0.48 above a floor has its
    // deepest point at -0.02, giving distance -0.02 and a point on B at height 0.
    const btScalar distance = (deepest - onPlane).dot(normal);
    point.m_distance1 = distance;
    point.m_positionWorldOnA = deepest;
    point.m_positionWorldOnB = deepest - normal * distance;
    // Bullet refreshes a kept contact from its local points, so they must agree with the new world
    // points or the old distance would come back.
    point.m_localPointA = otherWorld.invXform(point.m_positionWorldOnA);
    point.m_localPointB = triangle.getWorldTransform().invXform(point.m_positionWorldOnB);
}

// Climbs from a triangle's temporary wrapper, through its parents, to the first shape carrying the
// kit's tag. The tag is tested before the user pointer is cast, because other Bullet shapes may
// hold something else there. Both results are null when nothing in the chain is tagged.
const btCollisionObjectWrapper* KitWrapper(const btCollisionObjectWrapper* wrap, const Shape*& shape)
{
    for (; wrap != nullptr; wrap = wrap->m_parent)
    {
        const btCollisionShape* bullet = wrap->getCollisionShape();
        if (bullet != nullptr && bullet->getUserIndex() == kKitObjectTag)
        {
            shape = static_cast<const Shape*>(bullet->getUserPointer());
            return wrap;
        }
    }
    shape = nullptr;
    return nullptr;
}
} // namespace

// For callers that need just the shape and not the wrapper it was found on.
const Shape* KitShapeOfWrapper(const btCollisionObjectWrapper* wrap)
{
    const Shape* shape = nullptr;
    KitWrapper(wrap, shape);
    return shape;
}

btCollisionObject* TriangleMeshShape::EdgeObject() const
{
    // Tests the flag and not the mesh's edge map: the map is shared and may exist because of
    // another, smooth shape, while this one did not ask for adjustment.
    return (m_MeshFlags & kMeshSmoothSphereCollisions) != 0 ? m_EdgeObject : nullptr;
}

btCollisionObject* HeightFieldShape::EdgeObject() const
{
    // The map belongs to this shape, so its presence alone tells whether smoothing was requested.
    return m_TriangleInfo != nullptr ? m_EdgeObject : nullptr;
}

void AdjustSmoothContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                         const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    // The mesh may be on either side of the contact. The first side that is a triangle of a smooth
    // kit shape is handled and ends the search; without one the point stays as it was.
    for (int side = 0; side < 2; ++side)
    {
        const btCollisionObjectWrapper* triangle = side == 0 ? wrap0 : wrap1;
        const btCollisionObjectWrapper* other = side == 0 ? wrap1 : wrap0;
        if (triangle->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
            continue;
        const Shape* shape = nullptr;
        const btCollisionObjectWrapper* meshWrap = KitWrapper(triangle, shape);
        if (shape == nullptr || !IsMeshLike(shape->GetType()))
            continue;
        btCollisionObject* edgeObject = shape->EdgeObject();
        if (edgeObject == nullptr)
            continue;
        // The edge utility finds the mesh through the wrapper's collision object: one of the shape's own,
        // whatever compound the mesh sits in.
        edgeObject->setWorldTransform(meshWrap->getWorldTransform());
        // Keeps the triangle's shape, pose and indices, and replaces only the collision object
        // with the one that leads to the edge map.
        btCollisionObjectWrapper wrapper(meshWrap, triangle->getCollisionShape(), edgeObject,
                                         triangle->getWorldTransform(), triangle->m_partId, triangle->m_index);
        if (side == 0)
            SwapSides(point);
        // Kept to detect whether the utility turned the normal. An untouched normal means Bullet's
        // own distance still fits, so the point is not reprojected.
        const btVector3 before = point.m_normalWorldOnB;
        btAdjustInternalEdgeContacts(point, &wrapper, other, side == 0 ? part0 : part1,
                                     side == 0 ? index0 : index1);
        if (!(point.m_normalWorldOnB == before))
            Reproject(point, *triangle, *other);
        // Puts the point back in the manifold's own order, including what Reproject wrote.
        if (side == 0)
            SwapSides(point);
        return;
    }
}

// Height fields -------------------------------------------------------------------------------------------
HeightField* Sdk::CreateHeightField(const HeightFieldDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateHeightField: invalid description");
        return nullptr;
    }
    // Held by a unique_ptr until the list has taken the pointer, so an exception from an
    // allocation on the way does not leak the field.
    std::unique_ptr<HeightField> field(new HeightField());
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    const size_t count = size_t(desc.nbRows) * desc.nbColumns;
    field->m_Samples.resize(count);
    field->m_Heights.resize(count);
    const auto* bytes = static_cast<const uint8_t*>(desc.samples);
    // Start at the opposite ends of the range, so the first sample sets both.
    int16_t low = 32767, high = -32768;
    for (uint32_t r = 0; r < desc.nbRows; ++r)
        for (uint32_t c = 0; c < desc.nbColumns; ++c)
        {
            // Samples are stored row after row and heights column after column. With 3 rows and 2
            // columns, vertex (1, 1) is sample 3 but height 4. HeightField::GetHeight and
            // GetSample rely on these two layouts.
            const size_t index = size_t(r) * desc.nbColumns + c;
            uint32_t sample;
            // memcpy allows any stride of 4 or more, even one that leaves samples unaligned.
            std::memcpy(&sample, bytes + index * desc.sampleStride, 4);
            field->m_Samples[index] = sample;
            // The low half is read as a signed height: 0x0001ffff gives -1, and its upper half
            // survives only in m_Samples.
            const auto height = int16_t(uint16_t(sample & 0xffffu));
            field->m_Heights[size_t(c) * desc.nbRows + r] = height;
            low = std::min(low, height);
            high = std::max(high, height);
        }
    field->m_Min = low;
    field->m_Max = high;
    m_HeightFields.push_back(field.get());
    // From here the SDK's list holds the field, and it is deleted through ReleaseHeightField.
    return field.release();
}

void Sdk::ReleaseHeightField(HeightField& heightField)
{
    // The lookup compares addresses and comes before any member is read, so a reference to an
    // already released field is reported without being touched.
    auto found = std::find(m_HeightFields.begin(), m_HeightFields.end(), &heightField);
    if (found == m_HeightFields.end())
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseHeightField: the height field is not of this SDK");
        return;
    }
    // Each HeightFieldShape holds one reference, and Bullet reads the heights through the field,
    // so it has to stay until the last shape is gone.
    if (heightField.GetReferenceCount() > 0)
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseHeightField: the height field is still used by shapes");
        return;
    }
    // Removed from the list before deletion, so OwnsHeightField stops accepting it.
    m_HeightFields.erase(found);
    delete &heightField;
}

// These three checks compare addresses without reading the object. The search is linear, and it
// runs once for each shape made.
bool Sdk::OwnsTriangleMesh(const TriangleMesh& mesh) const
{
    return std::find(m_Meshes.begin(), m_Meshes.end(), &mesh) != m_Meshes.end();
}

bool Sdk::OwnsConvexMesh(const ConvexMesh& mesh) const
{
    return std::find(m_ConvexMeshes.begin(), m_ConvexMeshes.end(), &mesh) != m_ConvexMeshes.end();
}

bool Sdk::OwnsHeightField(const HeightField& field) const
{
    return std::find(m_HeightFields.begin(), m_HeightFields.end(), &field) != m_HeightFields.end();
}
} // namespace PhysicsKit
