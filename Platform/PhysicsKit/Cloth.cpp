/*
 * Implements cloth on top of Bullet soft bodies, from checking a description to simulating it and
 * writing the result into the user's receive buffers. A cloth keeps its own rest points, triangle
 * list, masses and attachments beside the Bullet body; Rebuild makes the body from them,
 * ApplySettings writes the settings and attachments into it, and SyncWorld puts it into the
 * scene's world or takes it out. Setters store into the description and then call whichever of
 * these the change needs. Around a step, BeforeStep prepares gravity, caches and pinned particles,
 * ProjectContacts pushes particles out of rigid shapes, and AfterStep repairs, constrains, tears
 * and puts to sleep before the buffers are written. Particle indices are shared by the arrays kept
 * beside the body, so whatever adds a particle must extend them together.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Platform/PhysicsKit/ClothBullet.h"

namespace PhysicsKit
{
namespace
{
// Both ends belong to the range. NaN and the infinities fail the isfinite test, so callers need no
// separate check.
bool InRange(float value, float low, float high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// Copies with memcpy because a user buffer may have any alignment and the stride need not be a
// multiple of four. The index is widened before the multiplication, so the offset is not cut to 32
// bits. Callers check that the buffer is not null and the stride is at least 12.
btVector3 ReadVec(const void* buffer, uint32_t index, uint32_t stride)
{
    float p[3];
    std::memcpy(p, static_cast<const uint8_t*>(buffer) + size_t(index) * stride, 12);
    return btVector3(p[0], p[1], p[2]);
}

// Writes 12 bytes and leaves the rest of the stride alone, so positions or normals can sit inside
// a larger interleaved vertex.
void WriteVec(void* buffer, uint32_t index, uint32_t stride, const btVector3& v)
{
    const float p[3] = {v.x(), v.y(), v.z()};
    std::memcpy(static_cast<uint8_t*>(buffer) + size_t(index) * stride, p, 12);
}

// Writes two or four bytes to match the width given by kMeshData16BitIndices; MeshData::IsValid
// has checked that the stride holds that width.
void WriteIndex(void* buffer, uint32_t index, uint32_t stride, bool sixteen, uint32_t value)
{
    uint8_t* at = static_cast<uint8_t*>(buffer) + size_t(index) * stride;
    if (sixteen)
    {
        const uint16_t v = uint16_t(value);
        std::memcpy(at, &v, 2);
    }
    else
        std::memcpy(at, &value, 4);
}

// Bullet's links and faces point to their nodes, while the kit's arrays are indexed. The
// subtraction turns one into the other and holds only for a node inside this body's own m_nodes.
uint32_t NodeIndex(const btSoftBody& body, const btSoftBody::Node* node)
{
    return uint32_t(node - &body.m_nodes[0]);
}

// The triangles' tree for collisions between cloths, built by inserting each triangle. Bullet's own
// initializeFaceTree merges triangles bottom-up and never finishes on some meshes (measured on 3.24 with
// fuzzed meshes: separate pieces, degenerate neighbours), so the kit builds the tree before Bullet would.
void BuildFaceTree(btSoftBody& body)
{
    // Emptying the tree first lets the function run again on a live body without leaving the old
    // leaves behind.
    body.m_fdbvt.clear();
    const btScalar margin = body.getCollisionShape()->getMargin();
    for (int i = 0; i < body.m_faces.size(); ++i)
    {
        btSoftBody::Face& face = body.m_faces[i];
        btVector3 low = face.m_n[0]->m_x, high = face.m_n[0]->m_x;
        for (int k = 1; k < 3; ++k)
        {
            low.setMin(face.m_n[k]->m_x);
            high.setMax(face.m_n[k]->m_x);
        }
        // The box spans the triangle's three corners and grows by the margin on each side, which
        // also gives a flat triangle some depth.
        btDbvtVolume volume = btDbvtVolume::FromMM(low, high);
        volume.Expand(btVector3(margin, margin, margin));
        // The face keeps its leaf, so Bullet can move that leaf when the triangle moves instead of
        // searching for it.
        face.m_leaf = body.m_fdbvt.insert(volume, &face);
    }
}
// The signed distance from `x` to a convex leaf shape at `pose` (negative inside) and the surface's outward
// normal there. Boxes, spheres, capsules and planes exactly; other convex shapes through GJK and EPA.
// False for shapes the cloth's contacts leave to Bullet (triangle meshes, height fields).
bool SignedDistanceTo(const btCollisionShape& shape, const btTransform& pose, const btVector3& x,
                      btScalar& distance, btVector3& normal)
{
    // The pose is a rotation and a translation, so distances measured in the shape's frame equal
    // those in the world. Only the normal has to be turned back at the end.
    const btVector3 p = pose.invXform(x);
    btVector3 local;
    switch (shape.getShapeType())
    {
    case BOX_SHAPE_PROXYTYPE:
    {
        // Taking absolute values folds the eight octants into one; the largest component of q is
        // positive exactly when the point is outside. With half extents (1, 1, 1) and p = (2, -3,
        // 0), q is (1, 2, -1), the offset from the box is (1, -2, 0) and the distance about 2.24.
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btVector3 q = p.absolute() - half;
        const int axis = q.maxAxis();
        if (q[axis] > 0.0f)
        {
            // Outside: towards the nearest point of the box.
            btVector3 out(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)),
                          std::max(q.z(), btScalar(0)));
            // Undoes the folding by giving each component the sign of the point's side. The length
            // divided by below is above 0 because q[axis] is.
            for (int k = 0; k < 3; ++k)
                if (p[k] < 0.0f)
                    out[k] = -out[k];
            distance = out.length();
            local = out / distance;
        }
        else
        {
            // Inside: out through the nearest face.
            distance = q[axis];
            // For half extents (1, 1, 1) and p = (0.2, -0.9, 0), q is (-0.8, -0.1, -1): the y face
            // is nearest, the distance is -0.1 and the normal (0, -1, 0). A point exactly on a
            // face also comes here, with distance 0, so the other branch has no division by zero.
            local.setZero();
            local[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
        }
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
    {
        const btScalar length = p.length();
        distance = length - static_cast<const btSphereShape&>(shape).getRadius();
        // At the exact centre no direction is nearer than another, so a fixed one stands in for
        // 0/0.
        local = length > 0.0f ? p / length : btVector3(0, 1, 0);
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE:
    {
        const btCapsuleShape& capsule = static_cast<const btCapsuleShape&>(shape);
        const int up = capsule.getUpAxis();
        btVector3 axisPoint(0, 0, 0);
        // Clamping along the axis gives the nearest point of the inner segment, and the rest is a
        // sphere test around it. With half height 1 and radius 0.5, a point 2 up the axis clamps
        // to 1 and lies at distance 1 - 0.5 = 0.5.
        axisPoint[up] = btClamped(p[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
        const btVector3 offset = p - axisPoint;
        const btScalar length = offset.length();
        distance = length - capsule.getRadius();
        if (length > 0.0f)
            local = offset / length;
        else
        {
            // A point on the segment has no offset to normalise. The next coordinate axis is
            // perpendicular to the capsule's, so it leads out through the side.
            local.setZero();
            local[(up + 1) % 3] = 1.0f;
        }
        break;
    }
    case STATIC_PLANE_PROXYTYPE:
    {
        const btStaticPlaneShape& plane = static_cast<const btStaticPlaneShape&>(shape);
        // A plane counts as a half-space: points behind it get a negative distance however deep
        // they are.
        local = plane.getPlaneNormal();
        distance = p.dot(local) - plane.getPlaneConstant();
        break;
    }
    default:
    {
        // Compounds are not convex either, but ProjectOnShape takes them apart before asking for a
        // distance.
        if (!shape.isConvex())
            return false;
        btGjkEpaSolver2::sResults results;
        distance = btGjkEpaSolver2::SignedDistance(x, 0.0f, static_cast<const btConvexShape*>(&shape), pose,
                                                   results);
        // Bullet returns SIMD_INFINITY when the query fails. The negated comparison turns away NaN
        // as well.
        if (!(distance < SIMD_INFINITY))
            return false;
        // One witness is the point itself, the other on the shape's surface.
        const btVector3& w0 = results.witnesses[0];
        const btVector3& w1 = results.witnesses[1];
        // Of the two witnesses, the one further from x must be the surface point, whichever order
        // Bullet reports them in.
        const btVector3 surface = (w0 - x).length2() >= (w1 - x).length2() ? w0 : w1;
        const btVector3 toPoint = x - surface;
        const btScalar length = toPoint.length();
        // With the point on the surface itself, the difference gives no usable direction, so no
        // contact is reported.
        if (!(length > SIMD_EPSILON))
            return false;
        // From inside, the vector from surface to point leads inwards and is flipped. The
        // witnesses are already in world space, which is why this case returns here and skips the
        // rotation below.
        normal = distance < 0.0f ? -toPoint / length : toPoint / length;
        return std::isfinite(distance) && IsFinite(normal);
    }
    }
    // Only the basis is applied, since a direction must not pick up the shape's translation.
    normal = pose.getBasis() * local;
    return std::isfinite(distance) && IsFinite(normal);
}

// Collects the rigid objects whose bounds meet the cloth's and that Bullet would collide it with.
struct ContactObjects : btBroadphaseAabbCallback
{
    // Keeps references, so cloth and world must outlive the query; ProjectContacts creates it on
    // the stack for a single test.
    ContactObjects(const btSoftBody& cloth, btCollisionWorld& world) : cloth(cloth), world(world) {}
    // Returns true for rejected objects too: a rejection leaves the object out of the list and
    // does not ask for the search to end.
    bool process(const btBroadphaseProxy* proxy) override
    {
        const btBroadphaseProxy* own = cloth.getBroadphaseHandle();
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Leaves out the cloth itself, other soft bodies and objects without contact response,
        // which must let the cloth pass through.
        if (own == nullptr || object == nullptr || object == &cloth ||
            object->getInternalType() == btCollisionObject::CO_SOFT_BODY || !object->hasContactResponse())
            return true;
        // A filter callback, if set, decides alone. Otherwise each side's group must be in the
        // other's mask, so a cloth put into the world with mask 0 by kClothDisableCollision gets
        // no projected contacts under the plain rule.
        const btOverlapFilterCallback* filter = world.getPairCache()->getOverlapFilterCallback();
        const bool overlap = filter != nullptr
                                 ? filter->needBroadphaseCollision(const_cast<btBroadphaseProxy*>(own),
                                                                   const_cast<btBroadphaseProxy*>(proxy))
                                 : (own->m_collisionFilterGroup & proxy->m_collisionFilterMask) != 0 &&
                                       (proxy->m_collisionFilterGroup & own->m_collisionFilterMask) != 0;
        // findLinearSearch returns the array's size when nothing is found, so any other result
        // means that collision with the object is disabled. ApplySettings disables it for the
        // bodies the cloth is attached to.
        if (!overlap || !world.getDispatcher()->needsCollision(&cloth, object) ||
            cloth.m_collisionDisabledObjects.findLinearSearch(object) !=
                cloth.m_collisionDisabledObjects.size())
            return true;
        objects.push_back(object);
        return true;
    }
    const btSoftBody& cloth;
    btCollisionWorld& world;
    // Borrowed pointers, in the order the broadphase reports them, meant for use within the same
    // call.
    std::vector<const btCollisionObject*> objects;
};

// Pushes the free particles of the cloth out of one shape. A compound is handled by calling itself
// for each child with the poses multiplied, so nested compounds work too; the object stays the
// same throughout because friction and velocity belong to it, not to the child.
void ProjectOnShape(btSoftBody& body, btScalar thickness, btScalar clothFriction,
                    const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose)
{
    if (shape.isCompound())
    {
        const btCompoundShape& compound = static_cast<const btCompoundShape&>(shape);
        for (int c = 0; c < compound.getNumChildShapes(); ++c)
            ProjectOnShape(body, thickness, clothFriction, object, *compound.getChildShape(c),
                           pose * compound.getChildTransform(c));
        return;
    }
    if (!shape.isConvex() && shape.getShapeType() != STATIC_PLANE_PROXYTYPE)
        return; // triangle meshes and height fields: Bullet's contacts alone
    // The shape's bounds, grown by the thickness, turn away distant particles before the costlier
    // distance query.
    btVector3 low, high;
    shape.getAabb(pose, low, high);
    const btVector3 reach(thickness, thickness, thickness);
    low -= reach;
    high += reach;
    // Null for objects that are not rigid bodies; their surface is then treated as standing still.
    const btRigidBody* rigid = btRigidBody::upcast(&object);
    const btScalar friction = clothFriction * object.getFriction();
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = body.m_nodes[i];
        // Pinned and anchored particles are placed by their attachment, and moving them here would
        // work against it.
        if (node.m_im <= 0.0f || node.m_battach != 0)
            continue;
        const btVector3& x = node.m_x;
        if (x.x() < low.x() || x.y() < low.y() || x.z() < low.z() || x.x() > high.x() || x.y() > high.y() ||
            x.z() > high.z())
            continue;
        btScalar distance;
        btVector3 normal;
        if (!SignedDistanceTo(shape, pose, x, distance, normal))
            continue;
        if (!(distance < thickness))
            continue;
        // Adds just the missing distance. With thickness 0.01 and a particle 0.02 deep, distance
        // is -0.02, so it moves 0.03 and ends 0.01 outside.
        node.m_x += normal * (thickness - distance);
        // The velocity of the body's surface at that point, rotation included; the offset must be
        // relative to the centre of mass. Working relative to it lets a moving body carry the
        // cloth along.
        const btVector3 surface =
            rigid != nullptr ? rigid->getVelocityInLocalPoint(node.m_x - rigid->getCenterOfMassPosition())
                             : btVector3(0, 0, 0);
        btVector3 relative = node.m_v - surface;
        const btScalar into = relative.dot(normal);
        // A particle already moving away keeps its velocity, so the contact does not hold the
        // cloth to the surface.
        if (into < 0.0f)
        {
            relative -= normal * into;
            const btScalar sliding = relative.length();
            // Suppose into is -2 and friction 0.5, so the loss is 1. Sliding at 3 is scaled by (3
            // - 1) / 3 to 2, and sliding at 0.8 stops completely. With a loss of 0 or more, a
            // sliding speed of 0 takes the first branch and is not divided by.
            const btScalar loss = -into * friction;
            relative = sliding <= loss ? btVector3(0, 0, 0) : relative * ((sliding - loss) / sliding);
            node.m_v = surface + relative;
        }
    }
}
} // namespace

// Descriptions ----------------------------------------------------------------------------------------------
bool MeshData::IsValid() const
{
    // Unknown flag bits make the data invalid. A channel whose pointer is null is switched off,
    // and its stride and maximum are then not checked.
    if ((flags & ~uint32_t(kMeshData16BitIndices)) != 0)
        return false;
    const uint32_t indexSize = (flags & kMeshData16BitIndices) != 0 ? 2 : 4;
    // Twelve bytes are three floats; with a smaller stride neighbouring vectors would overwrite
    // each other.
    if (verticesPosBegin != nullptr && verticesPosByteStride < 12)
        return false;
    if (verticesNormalBegin != nullptr && verticesNormalByteStride < 12)
        return false;
    if ((verticesPosBegin != nullptr || verticesNormalBegin != nullptr) && maxVertices == 0)
        return false;
    if (indicesBegin != nullptr && (indicesByteStride < indexSize || maxIndices == 0))
        return false;
    if (parentIndicesBegin != nullptr && (parentIndicesByteStride < indexSize || maxParentIndices == 0))
        return false;
    return true;
}

// Checks the fields in groups and stops at the first failure. It calls into the mesh to learn its
// size, so the pointer must already be known to be good; CreateCloth looks the address up first.
bool ClothDesc::IsValid() const
{
    // The helpers test for finite values as well, so NaN fails in each of them.
    auto unit = [](float v) { return InRange(v, 0.0f, 1.0f); };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (clothMesh == nullptr || !IsFinite(globalPose))
        return false;
    if (!nonNegative(thickness) || !positive(selfCollisionThickness) || !positive(density))
        return false;
    if (!unit(bendingStiffness) || !unit(friction) || !unit(dampingCoefficient) ||
        !unit(attachmentResponseCoefficient))
        return false;
    // Zero is excluded because Bullet divides by the stretching stiffness when it computes the
    // link constants.
    if (!positive(stretchingStiffness) || stretchingStiffness > 1.0f)
        return false;
    if (!nonNegative(pressure) || !nonNegative(collisionResponseCoefficient) || !nonNegative(wakeUpCounter) ||
        !nonNegative(toFluidResponseCoefficient) || !nonNegative(fromFluidResponseCoefficient) ||
        !nonNegative(minAdhereVelocity))
        return false;
    // Both factors must exceed 1. At exactly 1 a two-way attachment's limit, (factor - 1) x mean
    // rest length, would be 0 and any movement would release it.
    if (!std::isfinite(tearFactor) || tearFactor <= 1.0f || !std::isfinite(attachmentTearFactor) ||
        attachmentTearFactor <= 1.0f)
        return false;
    // The group bound keeps the shift 1u << collisionGroup in SyncWorld within 32 bits.
    if (solverIterations < 1 || !std::isfinite(relativeGridSpacing) || relativeGridSpacing < 0.01f ||
        collisionGroup >= kGroupCount)
        return false;
    // The sleep velocity may be negative: UpdateSleep then takes the SDK's default threshold.
    if (!std::isfinite(hardStretchLimitationFactor) || !std::isfinite(sleepLinearVelocity) ||
        !IsFinite(externalAcceleration) || !IsFinite(windAcceleration))
        return false;
    if (!meshData.IsValid())
        return false;
    // Receive buffers shorter than the mesh.
    const uint32_t vertices = clothMesh->GetNbVertices();
    if ((meshData.verticesPosBegin != nullptr || meshData.verticesNormalBegin != nullptr) &&
        meshData.maxVertices < vertices)
        return false;
    // Three indices per triangle. Tearing rewrites indices but adds no triangles, so this size
    // stays sufficient.
    if (meshData.indicesBegin != nullptr && meshData.maxIndices < clothMesh->GetNbTriangles() * 3)
        return false;
    if (meshData.parentIndicesBegin != nullptr && meshData.maxParentIndices < vertices)
        return false;
    return true;
}

// Masses and bending links ------------------------------------------------------------------------------------
std::vector<btScalar> ClothParticleMasses(const std::vector<btVector3>& points, const std::vector<uint32_t>& faces,
                                          float density)
{
    // Each triangle's mass, density x area, is split evenly among its corners. A right triangle
    // with both legs 1 and density 0.3 has area 0.5 and mass 0.15, so each corner receives 0.05.
    // The face indices must be smaller than the number of points.
    std::vector<btScalar> masses(points.size(), 0.0f);
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
    {
        const btVector3& a = points[faces[f]];
        const btVector3& b = points[faces[f + 1]];
        const btVector3& c = points[faces[f + 2]];
        const btScalar share = density * (0.5f * (b - a).cross(c - a).length()) / 3.0f;
        masses[faces[f]] += share;
        masses[faces[f + 1]] += share;
        masses[faces[f + 2]] += share;
    }
    // Particles without a triangle, or with degenerate ones only, would end with mass 0, which
    // Bullet treats as pinned. They get a small mass of their own instead.
    for (btScalar& mass : masses)
        if (!(mass > 0.0f) || !std::isfinite(mass))
            mass = kClothLoneParticleMass * density;
    return masses;
}

// Adds a link between particles that share a neighbour but have no link of their own, which
// resists folding at the particle between them. In a chain 0-1-2, particle 0 reaches 2 through 1,
// so 0 and 2 are joined. Rest lengths come from the current positions, so call it while the body
// is in its rest shape.
void AppendBendingLinks(btSoftBody& body, btSoftBody::Material* material)
{
    const int n = body.m_nodes.size();
    // The neighbour lists are complete before the first link is appended, so bending links do not
    // lead to further bending links.
    std::vector<std::vector<int>> neighbours;
    neighbours.resize(size_t(n));
    for (int i = 0; i < body.m_links.size(); ++i)
    {
        const int a = int(NodeIndex(body, body.m_links[i].m_n[0]));
        const int b = int(NodeIndex(body, body.m_links[i].m_n[1]));
        neighbours[size_t(a)].push_back(b);
        neighbours[size_t(b)].push_back(a);
    }
    // An entry equal to j means "already seen for j". Since j changes each round, the array needs
    // no clearing between rounds.
    std::vector<int> mark(size_t(n), -1);
    std::vector<int> found;
    for (int j = 0; j < n; ++j)
    {
        mark[size_t(j)] = j;
        for (int k : neighbours[size_t(j)])
            mark[size_t(k)] = j;
        // Taking only i > j finds each pair once, from its lower end.
        found.clear();
        for (int k : neighbours[size_t(j)])
            for (int i : neighbours[size_t(k)])
                if (i > j && mark[size_t(i)] != j)
                {
                    // Stops a second entry when two paths lead to the same particle: in a square
                    // 0-1-2-3, particle 2 is reached from 0 through both 1 and 3.
                    mark[size_t(i)] = j;
                    found.push_back(i);
                }
        // Sorting makes the order of the links, in which the solver works through them,
        // independent of the order of the neighbour lists.
        std::sort(found.begin(), found.end());
        for (int i : found)
        {
            body.appendLink(i, j, material);
            body.m_links[body.m_links.size() - 1].m_bbending = -1; // set (a signed one-bit field)
        }
    }
}

// Scene side ------------------------------------------------------------------------------------------------
SceneCloths::~SceneCloths()
{
    // The container owns its cloths. Their destructors still use the scene's Bullet world and the
    // SDK, so both must exist at this point.
    for (Cloth* cloth : cloths)
        delete cloth;
}

Cloth* Scene::CreateCloth(const ClothDesc& desc)
{
    // Recorded before the checks, so rejected calls are in the recording too.
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".CreateCloth()");
    // The mesh is looked up by address before anything of it is read.
    if (desc.clothMesh != nullptr && !m_Sdk->HasClothMesh(desc.clothMesh))
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::CreateCloth: the cloth mesh is not of this SDK");
        return nullptr;
    }
    if (!desc.IsValid())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::CreateCloth: invalid cloth description");
        return nullptr;
    }
    // Created with the first cloth; a scene without cloths keeps a null pointer, which the other
    // functions test for.
    if (m_Cloths == nullptr)
        m_Cloths = new SceneCloths();
    // The scene owns the cloth; the caller gives it back through ReleaseCloth and does not delete
    // it.
    Cloth* cloth = new Cloth(*this, desc);
    m_Cloths->cloths.push_back(cloth);
    return cloth;
}

void Scene::ReleaseCloth(Cloth& cloth)
{
    if (m_Cloths == nullptr)
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidOperation, "Scene::ReleaseCloth: the cloth is not in this scene");
        return;
    }
    // Searches by address, and the cloth's name is read only after it was found, so a cloth of
    // another scene is refused without being touched.
    auto found = std::find(m_Cloths->cloths.begin(), m_Cloths->cloths.end(), &cloth);
    if (found == m_Cloths->cloths.end())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidOperation, "Scene::ReleaseCloth: the cloth is not in this scene");
        return;
    }
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".ReleaseCloth(" + cloth.Name() + ")");
    // Taken out of the list before it is destroyed. Later cloths move down one place, so indices
    // passed to GetCloth change.
    m_Cloths->cloths.erase(found);
    delete &cloth;
}

uint32_t Scene::GetNbCloths() const
{
    return m_Cloths == nullptr ? 0 : uint32_t(m_Cloths->cloths.size());
}

// A scene without a container counts 0 cloths, so the comparison also protects the pointer.
Cloth* Scene::GetCloth(uint32_t index) const
{
    return index < GetNbCloths() ? m_Cloths->cloths[index] : nullptr;
}

// Cloth -----------------------------------------------------------------------------------------------------
Cloth::Cloth(Scene& scene, const ClothDesc& desc)
    : m_Scene(&scene), m_Mesh(desc.clothMesh), m_Desc(desc), m_UserData(desc.userData),
      m_Name("cloth#" + std::to_string(scene.GetSdk().NextObjectId())), m_Bullet(new ClothBullet()),
      m_WakeCounter(desc.wakeUpCounter)
{
    // Counts this cloth as a user of the mesh; the destructor gives the reference back.
    ++m_Mesh->m_References;
    m_Desc.clothMesh = m_Mesh;
    ClothBullet& b = *m_Bullet;
    SceneBullet& world = scene.GetBullet();
    // The Bullet body keeps a pointer to this info block, so the block has to outlive the body.
    b.info.m_broadphase = &world.broadphase;
    b.info.m_dispatcher = &world.dispatcher;
    b.info.m_sparsesdf.Initialize();
    // The pose is applied to the points once. From here on rest and simulated positions are in
    // world space and the cloth has no transform of its own.
    const btTransform pose = ToBullet(desc.globalPose);
    const uint32_t vertices = m_Mesh->GetNbVertices();
    b.rest.resize(vertices);
    b.parents.resize(vertices);
    for (uint32_t v = 0; v < vertices; ++v)
    {
        const float* p = m_Mesh->GetPoints() + size_t(v) * 3;
        b.rest[v] = pose * btVector3(p[0], p[1], p[2]);
        // An original particle is its own parent; Tear gives a copy the index of the particle it
        // was split from.
        b.parents[v] = v;
    }
    b.faces.assign(m_Mesh->GetIndices(), m_Mesh->GetIndices() + m_Mesh->GetNbTriangles() * 3);
    Rebuild();
    // Measured while the body is still in its rest shape, and before ApplySettings, which
    // multiplies the pressure by it.
    b.restVolume = b.body->getVolume();
    ApplySettings();
    // AfterStep falls back to these positions, so they must exist before the first step.
    b.lastFinite.resize(vertices);
    for (uint32_t v = 0; v < vertices; ++v)
        b.lastFinite[v] = b.body->m_nodes[int(v)].m_x;
    SyncWorld();
    // Fills the receive buffers at once, so they hold the starting shape before any step.
    WriteMeshData();
}

// Releases in order of dependence: the body leaves the world before it is deleted, and it is
// deleted before m_Bullet, which holds the info block it points to.
Cloth::~Cloth()
{
    ClothBullet& b = *m_Bullet;
    if (b.inWorld)
        m_Scene->GetBullet().world.removeSoftBody(b.body);
    delete b.body;
    delete m_Bullet;
    GetSdk().DropClothMeshReference(*m_Mesh);
}

Sdk& Cloth::GetSdk() const
{
    return m_Scene->GetSdk();
}

uint32_t Cloth::GetNumberOfParticles() const
{
    return uint32_t(m_Bullet->body->m_nodes.size());
}

// Each tear appends one particle, so the surplus over the mesh is the number of copies: 103
// particles on a mesh of 100 vertices give 3.
uint32_t Cloth::GetNbTornVertices() const
{
    return GetNumberOfParticles() - m_Mesh->GetNbVertices();
}

// Builds the soft body from the topology at the rest positions. A body that replaces an earlier one (after a
// tear or a change of links) takes over its particles' motion, and its links keep their rest lengths.
void Cloth::Rebuild()
{
    ClothBullet& b = *m_Bullet;
    // The old body is kept until its motion has been copied across.
    btSoftBody* old = b.body;
    const int n = int(b.rest.size());
    btSoftBody* body = new btSoftBody(&b.info, n, b.rest.data(), nullptr);
    body->m_materials[0]->m_kLST = m_Desc.stretchingStiffness;
    // An edge shared by two triangles must give one link, not two, or it would be corrected twice
    // per iteration.
    std::unordered_set<uint64_t> edges;
    for (size_t f = 0; f + 2 < b.faces.size(); f += 3)
    {
        // With j trailing k, the loop visits corner pairs (2, 0), (0, 1) and (1, 2).
        for (int j = 2, k = 0; k < 3; j = k++)
        {
            const uint32_t p = b.faces[f + size_t(j)], q = b.faces[f + size_t(k)];
            if (p == q)
                continue;
            // Smaller index in the high half, larger in the low half, so 3-7 and 7-3 give the same
            // key.
            const uint64_t key = uint64_t(std::min(p, q)) << 32 | std::max(p, q);
            if (edges.insert(key).second)
                body->appendLink(int(p), int(q));
        }
        // A triangle that repeats a corner adds no face, but it stays in b.faces, so the body may
        // have fewer faces than the list has triangles.
        const uint32_t a = b.faces[f], c = b.faces[f + 1], d = b.faces[f + 2];
        if (a != c && c != d && a != d)
            body->appendFace(int(a), int(c), int(d));
    }
    // Taken before the bending links are appended: links below this count follow triangle edges.
    // Tearing and attachment release look at those alone.
    b.structuralLinks = uint32_t(body->m_links.size());
    if ((m_Desc.flags & kClothBending) != 0)
    {
        // Becomes the second material, which ApplySettings addresses as m_materials[1].
        btSoftBody::Material* bending = body->appendMaterial();
        bending->m_kLST = m_Desc.bendingStiffness;
        AppendBendingLinks(*body, bending);
    }
    // Kept beside the body because ApplySettings sets attached particles to mass 0 and needs the
    // original values to free them again.
    b.masses = ClothParticleMasses(b.rest, b.faces, m_Desc.density);
    for (int i = 0; i < n; ++i)
        body->setMass(i, b.masses[size_t(i)]);
    // The mean over the edge links gives ReleaseAttachments a length scale for this cloth; without
    // links it is 0.
    double lengths = 0.0;
    for (uint32_t l = 0; l < b.structuralLinks; ++l)
        lengths += double(body->m_links[int(l)].m_rl);
    b.meanRestLength = b.structuralLinks > 0 ? float(lengths / double(b.structuralLinks)) : 0.0f;
    body->setUserIndex3(0);
    body->setUserPointer(this);
    b.body = body;
    if (old != nullptr)
    {
        // Rest lengths, areas and the face tree from the rest shape, then the particles where they were.
        body->updateConstants();
        // With the flag down, the next step does not take new rest lengths from the stretched
        // positions copied in below.
        body->m_bUpdateRtCst = false;
        const int oldCount = old->m_nodes.size();
        for (int i = 0; i < n; ++i)
        {
            // A particle beyond the old count is a fresh copy and starts with its parent's state:
            // with 100 old particles and parents[100] = 7, particle 100 starts where 7 is. Tear
            // does not split a copy in the pass that made it, so the parent is found in the old
            // body.
            const btSoftBody::Node& from = old->m_nodes[i < oldCount ? i : int(b.parents[size_t(i)])];
            btSoftBody::Node& to = body->m_nodes[i];
            to.m_x = from.m_x;
            // Previous and current position are equal, so the move itself does not appear as
            // motion.
            to.m_q = from.m_x;
            to.m_v = from.m_v;
            to.m_n = from.m_n;
        }
        body->updateBounds();
        const bool inWorld = b.inWorld;
        // The old body must leave the world before it is deleted. Clearing inWorld then makes
        // SyncWorld add the new one.
        if (inWorld)
            m_Scene->GetBullet().world.removeSoftBody(old);
        b.inWorld = false;
        delete old;
        // The new body has no anchors or pinned particles yet; this recreates them from the stored
        // attachments.
        ApplySettings();
        if (inWorld)
            SyncWorld();
    }
}

// Bullet's settings from the description (README.md lists the mapping).
void Cloth::ApplySettings()
{
    ClothBullet& b = *m_Bullet;
    btSoftBody& body = *b.body;
    // A body that has not stepped yet takes its constants from its first step; a live one must not: Bullet
    // would take the rest lengths anew from the stretched links.
    const bool fresh = body.m_bUpdateRtCst;
    body.m_materials[0]->m_kLST = m_Desc.stretchingStiffness;
    if (body.m_materials.size() > 1)
        body.m_materials[1]->m_kLST = m_Desc.bendingStiffness;
    // A switched-off feature is written as 0 while its value stays in the description, ready for
    // when the flag is set.
    body.m_cfg.kDP = (m_Desc.flags & kClothDamping) != 0 ? m_Desc.dampingCoefficient : 0.0f;
    body.m_cfg.kDF = m_Desc.friction;
    body.m_cfg.kAHR = m_Desc.attachmentResponseCoefficient;
    body.m_cfg.piterations = int(m_Desc.solverIterations);
    const bool pressure = (m_Desc.flags & kClothPressure) != 0;
    // Bullet pulls the enclosed volume towards m_volume with strength kVC. A pressure of 2 on a
    // rest volume of 0.5 asks for a volume of 1; without the flag kVC is 0 and nothing pulls.
    body.m_cfg.kVC = pressure ? kClothVolumeStiffness * m_Desc.density : 0.0f;
    body.m_pose.m_volume = pressure ? m_Desc.pressure * b.restVolume : 0.0f;
    int collisions = btSoftBody::fCollision::SDF_RS;
    const bool selfCollision = (m_Desc.flags & kClothSelfCollision) != 0;
    if (selfCollision)
        collisions |= btSoftBody::fCollision::VF_SS;
    // Runs on a change only, so an ordinary setter does not pay for building the triangle tree
    // anew. A body that has not stepped yet gets its tree in BeforeStep.
    if (collisions != body.m_cfg.collisions)
    {
        body.m_cfg.collisions = collisions;
        if (selfCollision && !body.m_bUpdateRtCst)
            BuildFaceTree(body);
        if (!selfCollision)
            body.m_fdbvt.clear();
    }
    body.setSelfCollision(selfCollision);
    body.getCollisionShape()->setMargin(m_Desc.thickness);
    // Attachments: two-way ones are Bullet anchors, one-way ones pinned particles (mass 0) that follow the
    // shape; the cloth does not collide with the bodies it hangs on.
    body.m_anchors.clear();
    body.m_collisionDisabledObjects.clear();
    // Starts from a cloth with no attachments and then applies the list again. Repeated calls
    // therefore do not pile up anchors, and a particle that was let go gets its mass back.
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        body.m_nodes[i].m_battach = 0;
        body.setMass(i, b.masses[size_t(i)]);
    }
    for (const ClothAttachment& attachment : b.attachments)
        for (size_t k = 0; k < attachment.nodes.size(); ++k)
        {
            const int node = int(attachment.nodes[k]);
            // The true argument disables collision between the cloth and this body; the last one
            // gives the anchor full influence.
            if ((attachment.flags & kClothAttachmentTwoWay) != 0)
                body.appendAnchor(node, attachment.body, attachment.locals[k], true, 1.0f);
            else
            {
                body.setMass(node, 0.0f);
                body.m_nodes[node].m_battach = -1; // set (a signed one-bit field)
                // One entry per body is enough, however many particles hang on it.
                if (body.m_collisionDisabledObjects.findLinearSearch(attachment.body) ==
                    body.m_collisionDisabledObjects.size())
                    body.m_collisionDisabledObjects.push_back(attachment.body);
            }
        }
    // Link constants depend on the masses and stiffnesses set above, so this has to come after
    // them.
    body.updateLinkConstants();
    if (!fresh)
    {
        body.updateArea();
        // setMass raises this flag, so it is lowered again for a live body. That is also why fresh
        // was read at the top.
        body.m_bUpdateRtCst = false;
    }
}

// In the world while awake and not static, with the cloth's group and (unless it collides with nothing) the
// scene's group mask.
void Cloth::SyncWorld()
{
    ClothBullet& b = *m_Bullet;
    btSoftRigidDynamicsWorld& world = m_Scene->GetBullet().world;
    // Brings the world into line with the cloth's state. When nothing has changed it does nothing,
    // so it can be called after any change and before each step.
    const bool simulated = !m_Sleeping && (m_Desc.flags & kClothStatic) == 0;
    // Bullet filters by bits, not numbers: group 5 becomes 32.
    const uint32_t bits = 1u << m_Desc.collisionGroup;
    const int group = int(bits);
    const int mask = (m_Desc.flags & kClothDisableCollision) != 0 ? 0 : int(m_Scene->ActorFilterMask(bits));
    // Group and mask are handed over when a body is added, so a change means taking it out and
    // adding it again.
    if (b.inWorld && (!simulated || group != b.filterGroup || mask != b.filterMask))
    {
        world.removeSoftBody(b.body);
        b.inWorld = false;
    }
    if (simulated && !b.inWorld)
    {
        // Sleep is decided by UpdateSleep, so Bullet must not deactivate the body on its own.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        world.addSoftBody(b.body, group, mask);
        b.filterGroup = group;
        b.filterMask = mask;
        b.inWorld = true;
    }
}

// Settings ----------------------------------------------------------------------------------------------------
bool Cloth::CheckRange(float value, float low, float high, bool openLow, const char* operation) const
{
    // openLow leaves the lower end out: a tear factor of exactly 1 fails, while a friction of
    // exactly 0 passes. Callers without an upper limit pass the largest float.
    const bool ok = std::isfinite(value) && (openLow ? value > low : value >= low) && value <= high;
    if (!ok)
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, std::string("Cloth::") + operation + ": value out of range");
    return ok;
}

// Toggling bending changes the set of links and needs a new body; Rebuild then applies the
// settings itself. Other flags need new settings only. SyncWorld follows because the static and
// no-collision flags decide whether and how the cloth is in the world.
void Cloth::SetFlags(uint32_t flags)
{
    const uint32_t changed = flags ^ m_Desc.flags;
    m_Desc.flags = flags;
    if ((changed & kClothBending) != 0)
        Rebuild();
    else
        ApplySettings();
    SyncWorld();
}

// The thickness is both Bullet's collision margin, set through ApplySettings, and the distance
// ProjectContacts keeps.
void Cloth::SetThickness(float value)
{
    if (CheckRange(value, 0.0f, 3.4028235e38f, false, "SetThickness"))
    {
        m_Desc.thickness = value;
        ApplySettings();
    }
}

void Cloth::SetSelfCollisionThickness(float value)
{
    if (CheckRange(value, 0.0f, 3.4028235e38f, true, "SetSelfCollisionThickness"))
        m_Desc.selfCollisionThickness = value;
}

// The bending material exists only while kClothBending is set; otherwise the value waits in the
// description for the next Rebuild.
void Cloth::SetBendingStiffness(float value)
{
    if (CheckRange(value, 0.0f, 1.0f, false, "SetBendingStiffness"))
    {
        m_Desc.bendingStiffness = value;
        ApplySettings();
    }
}

void Cloth::SetStretchingStiffness(float value)
{
    if (CheckRange(value, 0.0f, 1.0f, true, "SetStretchingStiffness"))
    {
        m_Desc.stretchingStiffness = value;
        ApplySettings();
    }
}

void Cloth::SetDampingCoefficient(float value)
{
    if (CheckRange(value, 0.0f, 1.0f, false, "SetDampingCoefficient"))
    {
        m_Desc.dampingCoefficient = value;
        ApplySettings();
    }
}

// Used twice: Bullet's own contacts take it from the body's configuration, ProjectContacts
// directly from the description.
void Cloth::SetFriction(float value)
{
    if (CheckRange(value, 0.0f, 1.0f, false, "SetFriction"))
    {
        m_Desc.friction = value;
        ApplySettings();
    }
}

void Cloth::SetPressure(float value)
{
    if (CheckRange(value, 0.0f, 3.4028235e38f, false, "SetPressure"))
    {
        m_Desc.pressure = value;
        ApplySettings();
    }
}

// Tear reads the factor from the description on each step, so nothing has to be passed to Bullet.
void Cloth::SetTearFactor(float value)
{
    if (CheckRange(value, 1.0f, 3.4028235e38f, true, "SetTearFactor"))
        m_Desc.tearFactor = value;
}

void Cloth::SetAttachmentTearFactor(float value)
{
    if (CheckRange(value, 1.0f, 3.4028235e38f, true, "SetAttachmentTearFactor"))
        m_Desc.attachmentTearFactor = value;
}

void Cloth::SetCollisionResponseCoefficient(float value)
{
    if (CheckRange(value, 0.0f, 3.4028235e38f, false, "SetCollisionResponseCoefficient"))
        m_Desc.collisionResponseCoefficient = value;
}

void Cloth::SetAttachmentResponseCoefficient(float value)
{
    if (CheckRange(value, 0.0f, 1.0f, false, "SetAttachmentResponseCoefficient"))
    {
        m_Desc.attachmentResponseCoefficient = value;
        ApplySettings();
    }
}

void Cloth::SetSolverIterations(uint32_t iterations)
{
    if (iterations < 1)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetSolverIterations: at least 1");
        return;
    }
    m_Desc.solverIterations = iterations;
    ApplySettings();
}

// The group matters only where the body is entered in the world, so SyncWorld is enough.
void Cloth::SetGroup(uint16_t group)
{
    if (group >= kGroupCount)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetGroup: group out of range (0-31)");
        return;
    }
    m_Desc.collisionGroup = group;
    SyncWorld();
}

// Negative values are allowed and choose the SDK's default. Zero keeps an awake cloth from falling
// asleep by itself, because no speed is below it.
void Cloth::SetSleepLinearVelocity(float velocity)
{
    if (!std::isfinite(velocity))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetSleepLinearVelocity: value is not finite");
        return;
    }
    m_Desc.sleepLinearVelocity = velocity;
}

// Takes effect at the next BeforeStep, which adds it to gravity.
void Cloth::SetExternalAcceleration(const Vec3& acceleration)
{
    if (!IsInRange(acceleration))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Cloth::SetExternalAcceleration: value is not finite or out of range");
        return;
    }
    m_Desc.externalAcceleration = acceleration;
}

void Cloth::SetWindAcceleration(const Vec3& acceleration)
{
    if (!IsInRange(acceleration))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Cloth::SetWindAcceleration: value is not finite or out of range");
        return;
    }
    m_Desc.windAcceleration = acceleration;
}

bool Cloth::SetMeshData(const MeshData& data)
{
    // Validates a copy of the description, so a refused call leaves the current buffers in use.
    // The extra test counts torn copies: a mesh of 100 vertices with 3 copies needs room for 103.
    ClothDesc check = m_Desc;
    check.meshData = data;
    if (!check.IsValid() || ((data.verticesPosBegin != nullptr || data.verticesNormalBegin != nullptr) &&
                             data.maxVertices < GetNumberOfParticles()))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetMeshData: invalid or too short receive buffers");
        return false;
    }
    m_Desc.meshData = data;
    WriteMeshData();
    return true;
}

// Sleep -------------------------------------------------------------------------------------------------------
void Cloth::WakeUp(float counter)
{
    if (!std::isfinite(counter) || counter < 0.0f)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::WakeUp: counter is negative or not finite");
        return;
    }
    // Restarts the countdown and returns the cloth to the world, unless it is static.
    m_Sleeping = false;
    m_WakeCounter = counter;
    SyncWorld();
}

// Clearing the velocities keeps a cloth that wakes later from continuing its old motion.
void Cloth::PutToSleep()
{
    m_Sleeping = true;
    m_WakeCounter = 0.0f;
    for (int i = 0; i < m_Bullet->body->m_nodes.size(); ++i)
        m_Bullet->body->m_nodes[i].m_v.setZero();
    SyncWorld();
}

void Cloth::UpdateSleep(float dt)
{
    const btSoftBody& body = *m_Bullet->body;
    // Both sides of the comparison are squared speeds, which spares a square root per particle: a
    // sleep velocity of 0.1 gives a threshold of 0.01.
    const float threshold = m_Desc.sleepLinearVelocity >= 0.0f
                                ? m_Desc.sleepLinearVelocity * m_Desc.sleepLinearVelocity
                                : GetSdk().GetParameter(Parameter::kDefaultSleepLinearVelocitySquared);
    float fastest = 0.0f;
    for (int i = 0; i < body.m_nodes.size(); ++i)
        if (body.m_nodes[i].m_im > 0.0f)
            fastest = std::max(fastest, body.m_nodes[i].m_v.length2());
    if (fastest >= threshold)
    {
        // Movement refills the countdown, but a longer time given to WakeUp is not shortened.
        m_WakeCounter = std::max(m_WakeCounter, m_Desc.wakeUpCounter);
        return;
    }
    // Reached only when each free particle is slow. With a counter of 0.4 and steps of 0.02, the
    // cloth sleeps after about 20 quiet steps in a row.
    m_WakeCounter -= dt;
    if (m_WakeCounter <= 0.0f)
        PutToSleep();
}

// Particles ---------------------------------------------------------------------------------------------------
void Cloth::SetPositions(const void* buffer, uint32_t count, uint32_t byteStride)
{
    btSoftBody& body = *m_Bullet->body;
    if (buffer == nullptr || count < GetNumberOfParticles() || byteStride < 12)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetPositions: buffer shorter than the particles");
        return;
    }
    // The whole buffer is checked before the first particle moves, so a refused call changes
    // nothing.
    for (uint32_t i = 0; i < GetNumberOfParticles(); ++i)
        if (!IsInRange(FromBullet(ReadVec(buffer, i, byteStride))))
        {
            KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetPositions: a position is not finite");
            return;
        }
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        // A jump, not a motion: the previous position moves along and the velocity is cleared. The
        // fallback positions move too, or a later recovery would put the cloth back where it was
        // before the call.
        btSoftBody::Node& node = body.m_nodes[i];
        node.m_x = ReadVec(buffer, uint32_t(i), byteStride);
        node.m_q = node.m_x;
        node.m_v.setZero();
        m_Bullet->lastFinite[size_t(i)] = node.m_x;
    }
    body.updateBounds();
    WriteMeshData();
}

void Cloth::GetPositions(void* buffer, uint32_t count, uint32_t byteStride) const
{
    const btSoftBody& body = *m_Bullet->body;
    if (buffer == nullptr || byteStride < 12)
        return;
    // Stops at the smaller of the buffer and the cloth, so a short buffer receives the first
    // particles.
    for (uint32_t i = 0; i < count && i < GetNumberOfParticles(); ++i)
        WriteVec(buffer, i, byteStride, body.m_nodes[int(i)].m_x);
}

Vec3 Cloth::GetPosition(uint32_t particle) const
{
    if (particle >= GetNumberOfParticles())
        return Vec3();
    return FromBullet(m_Bullet->body->m_nodes[int(particle)].m_x);
}

void Cloth::SetConstrainPositions(const void* buffer, uint32_t count, uint32_t byteStride)
{
    const uint32_t n = GetNumberOfParticles();
    if (buffer == nullptr || count < n || byteStride < 12)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Cloth::SetConstrainPositions: buffer shorter than the particles");
        return;
    }
    // Values are gathered aside and moved in at the end, so a bad entry leaves the earlier
    // constraints in force. The stored length equals the particle count, which ApplyConstraints
    // demands.
    std::vector<btVector3> values(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        values[i] = ReadVec(buffer, i, byteStride);
        if (!IsInRange(FromBullet(values[i])))
        {
            KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetConstrainPositions: a position is not finite");
            return;
        }
    }
    m_Bullet->constrainPositions = std::move(values);
}

// Normals are optional for the constraints, and their length is kept as given: it scales the bias
// in ApplyConstraints, while the back-stop normalises its own copy.
void Cloth::SetConstrainNormals(const void* buffer, uint32_t count, uint32_t byteStride)
{
    const uint32_t n = GetNumberOfParticles();
    if (buffer == nullptr || count < n || byteStride < 12)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetConstrainNormals: buffer shorter than the particles");
        return;
    }
    std::vector<btVector3> values(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        values[i] = ReadVec(buffer, i, byteStride);
        if (!IsFinite(values[i]))
        {
            KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::SetConstrainNormals: a normal is not finite");
            return;
        }
    }
    m_Bullet->constrainNormals = std::move(values);
}

void Cloth::SetConstrainCoefficients(const void* buffer, uint32_t count, uint32_t byteStride)
{
    const uint32_t n = GetNumberOfParticles();
    if (buffer == nullptr || count < n || byteStride < 16)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Cloth::SetConstrainCoefficients: buffer shorter than the particles");
        return;
    }
    std::vector<ClothConstrainCoefficients> values(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // One entry is 16 bytes, copied straight into the struct, so the struct's layout is part
        // of the buffer format.
        std::memcpy(&values[i], static_cast<const uint8_t*>(buffer) + size_t(i) * byteStride, 16);
        const ClothConstrainCoefficients& c = values[i];
        if (!InRange(c.maxDistance, 0.0f, kMaximumCoordinate) || !InRange(c.maxDistanceBias, -1.0f, 1.0f) ||
            !InRange(c.collisionSphereRadius, 0.0f, kMaximumCoordinate) ||
            !InRange(c.collisionSphereDistance, -kMaximumCoordinate, kMaximumCoordinate))
        {
            KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                      "Cloth::SetConstrainCoefficients: a coefficient is out of range or not finite");
            return;
        }
    }
    m_Bullet->coefficients = std::move(values);
}

// Attachments -------------------------------------------------------------------------------------------------
bool Cloth::AttachToShape(const Shape* shape, uint32_t attachmentFlags)
{
    // The pointer is compared with the scene's shapes before anything is read through it.
    const Shape* found = nullptr;
    for (uint32_t a = 0; a < m_Scene->GetNbActors() && found == nullptr; ++a)
    {
        const Actor* actor = m_Scene->GetActors()[a];
        for (uint32_t s = 0; s < actor->GetNbShapes(); ++s)
            if (actor->GetShapes()[s] == shape)
                found = shape;
    }
    if (found == nullptr)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::AttachToShape: the shape is not in this scene");
        return false;
    }
    if ((attachmentFlags & ~uint32_t(kClothAttachmentTwoWay | kClothAttachmentTearable)) != 0)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::AttachToShape: unknown attachment flags");
        return false;
    }
    const btCollisionShape* bulletShape = shape->GetBulletShape();
    const bool plane = shape->GetType() == ShapeType::kPlane;
    if (!plane && !bulletShape->isConvex())
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter, "Cloth::AttachToShape: only convex shapes and planes");
        return false;
    }
    ClothBullet& b = *m_Bullet;
    btSoftBody& body = *b.body;
    const btTransform pose = ToBullet(shape->GetGlobalPose());
    ClothAttachment attachment{shape, &shape->GetActor(), shape->GetActor().GetBulletBody(), attachmentFlags, {}, {}};
    const float reach = m_Desc.thickness;
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        const btVector3& x = body.m_nodes[i].m_x;
        btScalar distance;
        if (plane)
        {
            // The plane's distance is normal · x - d in the shape's own frame. Points behind the
            // plane are negative and so count as touching.
            const PlaneShape* p = const_cast<Shape*>(shape)->IsPlane();
            const btVector3 local = pose.invXform(x);
            distance = local.dot(ToBullet(p->GetNormal())) - p->GetD();
        }
        else
        {
            btGjkEpaSolver2::sResults results;
            distance = btGjkEpaSolver2::SignedDistance(x, 0.0f, static_cast<const btConvexShape*>(bulletShape), pose,
                                                       results);
        }
        // A failed query gives infinity, which is beyond the reach, and the negated test skips NaN
        // too.
        if (!(distance <= reach))
            continue;
        attachment.nodes.push_back(uint32_t(i));
        // Stored in the body's frame, so the particle keeps the place where it touched however the
        // body moves later.
        attachment.locals.push_back(attachment.body->getWorldTransform().inverse() * x);
    }
    // Nothing has been stored up to here, so a failed call leaves the cloth as it was.
    if (attachment.nodes.empty())
    {
        KIT_ERROR(GetSdk(), kErrorInvalidOperation, "Cloth::AttachToShape: no particle touches the shape");
        return false;
    }
    b.attachments.push_back(std::move(attachment));
    ApplySettings();
    return true;
}

// Removes all attachments to the shape. ApplySettings, run only if something went, gives the
// particles their masses back and lets the cloth collide with the body again.
void Cloth::DetachFromShape(const Shape* shape)
{
    auto& list = m_Bullet->attachments;
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ClothAttachment& a) { return a.shape == shape; }),
               list.end());
    if (list.size() != before)
        ApplySettings();
}

// Counts marked particles, not list entries, so one held by two attachments counts once.
uint32_t Cloth::GetNbAttachedParticles() const
{
    uint32_t count = 0;
    for (int i = 0; i < m_Bullet->body->m_nodes.size(); ++i)
        count += m_Bullet->body->m_nodes[i].m_battach != 0 ? 1 : 0;
    return count;
}

uint32_t Cloth::GetNbAttachments() const
{
    return uint32_t(m_Bullet->attachments.size());
}

// Reports the first attachment to the shape; on false the output argument is left unchanged.
bool Cloth::GetAttachmentFlags(const Shape* shape, uint32_t& attachmentFlags) const
{
    for (const ClothAttachment& attachment : m_Bullet->attachments)
        if (attachment.shape == shape)
        {
            attachmentFlags = attachment.flags;
            return true;
        }
    return false;
}

// Attachments hold plain pointers to shape, actor and Bullet body, so they must be dropped before
// any of these is destroyed.
void Cloth::ForgetShape(const Shape& shape)
{
    DetachFromShape(&shape);
}

void Cloth::ForgetActor(const Actor& actor)
{
    auto& list = m_Bullet->attachments;
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ClothAttachment& a) { return a.actor == &actor; }),
               list.end());
    if (list.size() != before)
        ApplySettings();
}

// The step ----------------------------------------------------------------------------------------------------
void Cloth::BeforeStep(float dt)
{
    (void)dt;
    ClothBullet& b = *m_Bullet;
    // A sleeping cloth wakes when an awake dynamic actor reaches its bounds.
    if (m_Sleeping)
        for (uint32_t a = 0; a < m_Scene->GetNbActors(); ++a)
        {
            // Sleeping and static actors do not wake the cloth, even when they overlap its bounds.
            const Actor* actor = m_Scene->GetActors()[a];
            if (!actor->IsAwakeDynamic())
                continue;
            btVector3 low, high;
            actor->GetBulletBody()->getAabb(low, high);
            if (TestAabbAgainstAabb2(low, high, b.body->m_bounds[0], b.body->m_bounds[1]))
            {
                WakeUp(m_Desc.wakeUpCounter);
                break;
            }
        }
    // Repeated each step, which also picks up changes in the scene's group mask.
    SyncWorld();
    if (!b.inWorld)
        return;
    if (b.body->m_bUpdateRtCst && (b.body->m_cfg.collisions & btSoftBody::fCollision::VF_SS) != 0)
    {
        // What Bullet's first step would do, with our own triangle tree (see BuildFaceTree).
        b.body->updateConstants();
        b.body->m_bUpdateRtCst = false;
        BuildFaceTree(*b.body);
    }
    // Each cloth has its own info block, so its gravity flag and external acceleration affect no
    // other cloth.
    const Vec3 gravity = (m_Desc.flags & kClothGravity) != 0 ? m_Scene->GetGravity() : Vec3();
    b.info.m_gravity = ToBullet(gravity) + ToBullet(m_Desc.externalAcceleration);
    // The distance-field cache is keyed by shape address: a changed or replaced shape starts it afresh.
    size_t index = 0;
    bool same = true;
    // The list from the last step is compared place by place with the shapes found now. If it held
    // A, B, C and the scene now has A and C, the second place changes to C, the third is cut off,
    // and the cache is reset.
    std::vector<std::pair<const btCollisionShape*, btVector3>>& seen = b.sdfShapes;
    for (uint32_t a = 0; a < m_Scene->GetNbActors(); ++a)
    {
        const Actor* actor = m_Scene->GetActors()[a];
        for (uint32_t s = 0; s < actor->GetNbShapes(); ++s)
        {
            const btCollisionShape* shape = actor->GetShapes()[s]->GetBulletShape();
            btVector3 low, high;
            shape->getAabb(btTransform::getIdentity(), low, high);
            // The size of the untransformed bounds reveals a shape that was resized, or another
            // one at the same address; a shape that merely moves keeps its entry.
            const std::pair<const btCollisionShape*, btVector3> entry(shape, high - low);
            if (index < seen.size() && seen[index].first == entry.first && seen[index].second == entry.second)
            {
                ++index;
                continue;
            }
            same = false;
            if (index < seen.size())
                seen[index] = entry;
            else
                seen.push_back(entry);
            ++index;
        }
    }
    if (index != seen.size())
    {
        same = false;
        seen.resize(index);
    }
    if (!same)
        b.info.m_sparsesdf.Reset();
    // One-way attachments carry their particles with the shape.
    for (const ClothAttachment& attachment : b.attachments)
        if ((attachment.flags & kClothAttachmentTwoWay) == 0)
            for (size_t k = 0; k < attachment.nodes.size(); ++k)
            {
                // Pinned particles have mass 0 and do not move by themselves. Setting both
                // positions and clearing the velocity places them without adding speed.
                btSoftBody::Node& node = b.body->m_nodes[int(attachment.nodes[k])];
                node.m_x = attachment.body->getWorldTransform() * attachment.locals[k];
                node.m_q = node.m_x;
                node.m_v.setZero();
            }
}

void Cloth::AfterStep(float dt)
{
    ClothBullet& b = *m_Bullet;
    if (b.inWorld)
    {
        btSoftBody& body = *b.body;
        // One bad value is enough, because links would spread it to the neighbours. The whole
        // cloth is therefore put back, not just the bad particle.
        bool finite = true;
        for (int i = 0; i < body.m_nodes.size() && finite; ++i)
            finite = IsFinite(body.m_nodes[i].m_x) && IsFinite(body.m_nodes[i].m_v);
        if (!finite)
        {
            for (int i = 0; i < body.m_nodes.size(); ++i)
            {
                body.m_nodes[i].m_x = b.lastFinite[size_t(i)];
                body.m_nodes[i].m_q = b.lastFinite[size_t(i)];
                body.m_nodes[i].m_v.setZero();
                // Forces are cleared too, or a non-finite one would spoil the next step again.
                body.m_nodes[i].m_f.setZero();
            }
            body.updateBounds();
            // Bullet takes a body with overflowing bounds out of the simulation.
            body.forceActivationState(DISABLE_DEACTIVATION);
            if (!b.lostReported)
                KIT_ERROR(GetSdk(), kErrorInternal,
                          std::string("Cloth::Simulate: ") + m_Name +
                              " lost its particles (not finite); they are back at their last finite positions");
            // One report per run of bad steps; the first good step arms it again.
            b.lostReported = true;
        }
        else
            b.lostReported = false;
        // The bodies moved during the step, so pinned particles are set once more, to the poses
        // that will be seen.
        for (const ClothAttachment& attachment : b.attachments)
            if ((attachment.flags & kClothAttachmentTwoWay) == 0)
                for (size_t k = 0; k < attachment.nodes.size(); ++k)
                {
                    btSoftBody::Node& node = body.m_nodes[int(attachment.nodes[k])];
                    node.m_x = attachment.body->getWorldTransform() * attachment.locals[k];
                    node.m_v.setZero();
                }
        ApplyConstraints();
        // Without elapsed time nothing is released, torn or put to sleep. Attachments go first, so
        // a particle let go has its mass back before Tear may rebuild the body.
        if (dt > 0.0f)
        {
            ReleaseAttachments(dt);
            Tear(dt);
            UpdateSleep(dt);
        }
        // Goes through b.body because Tear may have replaced the body, after which the reference
        // taken above is no longer valid.
        for (int i = 0; i < b.body->m_nodes.size(); ++i)
            b.lastFinite[size_t(i)] = b.body->m_nodes[i].m_x;
        b.info.m_sparsesdf.GarbageCollect();
    }
    // Runs for sleeping and static cloths as well, so the buffers are filled after each step.
    WriteMeshData();
}

// Each particle within its maximum distance of its constraint position (the sphere moved by the bias along
// the normal), and out of its back-stop sphere, which touches the constraint position from behind.
void Cloth::ApplyConstraints()
{
    ClothBullet& b = *m_Bullet;
    btSoftBody& body = *b.body;
    const size_t n = size_t(body.m_nodes.size());
    // Both arrays must cover all particles; until both have been set there are no constraints.
    if (b.coefficients.size() != n || b.constrainPositions.size() != n)
        return;
    const bool normals = b.constrainNormals.size() == n;
    for (size_t i = 0; i < n; ++i)
    {
        btSoftBody::Node& node = body.m_nodes[int(i)];
        const ClothConstrainCoefficients& c = b.coefficients[i];
        const btVector3& anchor = b.constrainPositions[i];
        const btVector3 normal = normals ? b.constrainNormals[i] : btVector3(0, 0, 0);
        // With a maximum distance of 2 and a bias of 0.5, the sphere's centre lies 1 along a unit
        // normal. Without normals the bias has no effect.
        const btVector3 centre = anchor + normal * (c.maxDistanceBias * c.maxDistance);
        // A maximum distance of 0 holds the particle exactly at its constraint position.
        if (c.maxDistance == 0.0f)
        {
            node.m_x = centre;
            node.m_v.setZero();
        }
        else
        {
            const btVector3 offset = node.m_x - centre;
            const btScalar length = offset.length();
            if (length > c.maxDistance)
            {
                const btVector3 direction = offset / length;
                // A particle 3 away with a maximum of 1 is put at 1. Only the outward part of its
                // velocity goes, so it can still slide along the sphere or fall back inside.
                node.m_x = centre + direction * c.maxDistance;
                const btScalar outward = node.m_v.dot(direction);
                if (outward > 0.0f)
                    node.m_v -= direction * outward;
            }
        }
        // Comes after the maximum distance, so the back-stop prevails where the two disagree.
        if (c.collisionSphereRadius > 0.0f && normals && normal.length2() > 0.0f)
        {
            const btVector3 unit = normal.normalized();
            // With radius 2 and distance 0 the centre lies 2 behind and the surface passes through
            // the constraint position; a distance of 0.1 lets the particle go 0.1 behind it.
            const btVector3 sphere = anchor - unit * (c.collisionSphereRadius + c.collisionSphereDistance);
            const btVector3 offset = node.m_x - sphere;
            const btScalar length = offset.length();
            if (length < c.collisionSphereRadius)
            {
                // At the exact centre there is no direction to push in, so the normal is used.
                const btVector3 direction = length > 0.0f ? offset / length : unit;
                node.m_x = sphere + direction * c.collisionSphereRadius;
                const btScalar inward = node.m_v.dot(direction);
                if (inward < 0.0f)
                    node.m_v -= direction * inward;
            }
        }
    }
}

// Rigid contacts of our own, after each (sub)step: Bullet's soft-rigid contacts work on a coarse sampled
// distance field and correct a tenth of the depth per iteration on static objects, so a resting cloth sinks
// (3 cm measured at thickness 0.01). Every free particle nearer a rigid shape than the thickness goes out
// along the surface normal to the thickness; its velocity into the surface (relative to the body) goes, and
// its sliding velocity loses friction x the removed speed (friction = cloth friction x the object's, as
// Bullet combines them). The bodies get no reaction: Bullet's contacts already push them.
void Cloth::ProjectContacts()
{
    ClothBullet& b = *m_Bullet;
    if (!b.inWorld || !b.projectContacts)
        return;
    btSoftBody& body = *b.body;
    const btScalar thickness = m_Desc.thickness;
    if (body.m_nodes.size() == 0 || body.getBroadphaseHandle() == nullptr)
        return;
    // Bounds are taken from the particles' present positions, so they fit the cloth as it is after
    // the solver moved it.
    btVector3 low = body.m_nodes[0].m_x, high = low;
    for (int i = 1; i < body.m_nodes.size(); ++i)
    {
        low.setMin(body.m_nodes[i].m_x);
        high.setMax(body.m_nodes[i].m_x);
    }
    // Non-finite positions are left for AfterStep, which restores the cloth.
    if (!IsFinite(low) || !IsFinite(high))
        return;
    const btVector3 reach(thickness, thickness, thickness);
    KitWorld& world = m_Scene->GetBullet().world;
    ContactObjects found(body, world);
    // The box grows by the thickness, so objects that are near without touching are found too.
    world.getBroadphase()->aabbTest(low - reach, high + reach, found);
    for (const btCollisionObject* object : found.objects)
        ProjectOnShape(body, thickness, m_Desc.friction, *object, *object->getCollisionShape(),
                       object->getWorldTransform());
}

void Scene::ProjectClothContacts()
{
    if (m_Cloths != nullptr)
        for (Cloth* cloth : m_Cloths->cloths)
            cloth->ProjectContacts();
}

// Tearable attachments let go of a particle pulled too hard: a two-way one when the particle has moved
// further from its anchor than (attachment tear factor - 1) x the mean rest length of the cloth's links, a
// one-way one when a link at the pinned particle is stretched beyond attachment tear factor x its rest length.
void Cloth::ReleaseAttachments(float dt)
{
    (void)dt;
    ClothBullet& b = *m_Bullet;
    btSoftBody& body = *b.body;
    std::vector<uint8_t> overstretched;
    bool released = false;
    for (ClothAttachment& attachment : b.attachments)
    {
        if ((attachment.flags & kClothAttachmentTearable) == 0)
            continue;
        // Filled once, at the first one-way tearable attachment, and shared by the others.
        if ((attachment.flags & kClothAttachmentTwoWay) == 0 && overstretched.empty())
        {
            overstretched.assign(size_t(body.m_nodes.size()), 0);
            for (uint32_t l = 0; l < b.structuralLinks; ++l)
            {
                const btSoftBody::Link& link = body.m_links[int(l)];
                if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() > m_Desc.attachmentTearFactor * link.m_rl)
                {
                    overstretched[NodeIndex(body, link.m_n[0])] = 1;
                    overstretched[NodeIndex(body, link.m_n[1])] = 1;
                }
            }
        }
        // The index advances only when nothing is erased, because erasing moves the next particle
        // into the same place. Nodes and locals are parallel arrays and must lose the same entry.
        for (size_t k = 0; k < attachment.nodes.size();)
        {
            const btVector3& x = body.m_nodes[int(attachment.nodes[k])].m_x;
            bool release;
            // With a factor of 1.5 and a mean rest length of 0.1, the particle may be 0.05 from
            // its anchor before it is let go.
            if ((attachment.flags & kClothAttachmentTwoWay) != 0)
                release = (x - attachment.body->getWorldTransform() * attachment.locals[k]).length() >
                          (m_Desc.attachmentTearFactor - 1.0f) * b.meanRestLength;
            else
                release = overstretched[attachment.nodes[k]] != 0;
            if (release)
            {
                attachment.nodes.erase(attachment.nodes.begin() + std::ptrdiff_t(k));
                attachment.locals.erase(attachment.locals.begin() + std::ptrdiff_t(k));
                released = true;
            }
            else
                ++k;
        }
    }
    // Applied once after the loops, which brings masses and anchors into line with the shortened
    // lists. An attachment that lost its last particle stays listed until it is detached.
    if (released)
        ApplySettings();
}

// Tearing: a link stretched beyond tear factor x its rest length splits one of its particles. The copy
// (appended, with the particle as its parent) takes the triangles on the far particle's side; the
// triangles stay as many as before. No tearing beyond the receive buffers' maximum.
void Cloth::Tear(float dt)
{
    (void)dt;
    // Both the cloth and its mesh must be marked tearable.
    if ((m_Desc.flags & kClothTearable) == 0 || (m_Mesh->GetFlags() & kClothMeshTearable) == 0)
        return;
    ClothBullet& b = *m_Bullet;
    btSoftBody& body = *b.body;
    // Starts from the mesh limit and is lowered to the room in the receive buffers, since each
    // tear adds a particle that has to be written there.
    uint32_t capacity = kMaximumMeshVertices;
    const MeshData& data = m_Desc.meshData;
    if (data.verticesPosBegin != nullptr || data.verticesNormalBegin != nullptr)
        capacity = std::min(capacity, data.maxVertices);
    if (data.parentIndicesBegin != nullptr)
        capacity = std::min(capacity, data.maxParentIndices);
    uint32_t count = uint32_t(body.m_nodes.size());
    if (count >= capacity)
        return;
    struct Candidate
    {
        float ratio;
        uint32_t a, b;
    };
    std::vector<Candidate> candidates;
    for (uint32_t l = 0; l < b.structuralLinks; ++l)
    {
        const btSoftBody::Link& link = body.m_links[int(l)];
        const btScalar length = (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
        // Links of zero rest length are skipped, as the ratio divides by it. At rest length 0.1,
        // length 0.25 and tear factor 2, the ratio is 2.5 and the link is a candidate.
        if (link.m_rl > 0.0f && length > m_Desc.tearFactor * link.m_rl)
            candidates.push_back({length / link.m_rl, NodeIndex(body, link.m_n[0]), NodeIndex(body, link.m_n[1])});
    }
    if (candidates.empty())
        return;
    // The most stretched links tear first while there is room. The stable sort keeps equal ratios
    // in link order, so the result is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.ratio > y.ratio; });
    // A particle takes part in at most one tear per step: once its triangles have changed, the
    // links collected above no longer describe it.
    std::vector<uint8_t> touched(count, 0);
    std::vector<btVector3> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = body.m_nodes[int(i)].m_x;
    bool torn = false;
    for (const Candidate& candidate : candidates)
    {
        if (count >= capacity)
            break;
        if (touched[candidate.a] != 0 || touched[candidate.b] != 0)
            continue;
        // Tries one end of the link first and the other only if the first cannot be split.
        for (int side = 0; side < 2; ++side)
        {
            const uint32_t split = side == 0 ? candidate.a : candidate.b;
            const uint32_t other = side == 0 ? candidate.b : candidate.a;
            const btVector3 direction = positions[other] - positions[split];
            std::vector<size_t> far, all;
            for (size_t f = 0; f + 2 < b.faces.size(); f += 3)
            {
                if (b.faces[f] != split && b.faces[f + 1] != split && b.faces[f + 2] != split)
                    continue;
                all.push_back(f);
                const btVector3 centre =
                    (positions[b.faces[f]] + positions[b.faces[f + 1]] + positions[b.faces[f + 2]]) / 3.0f;
                // A triangle goes with the copy when its centre lies on the other particle's side
                // of the split one.
                if ((centre - positions[split]).dot(direction) > 0.0f)
                    far.push_back(f);
            }
            // With no triangle on the far side, or all of them there, a split would separate
            // nothing and leave one of the two particles without triangles.
            if (far.empty() || far.size() == all.size())
                continue;
            // The copy's index is the old count, which matches its place in the arrays extended
            // below.
            const uint32_t copy = count++;
            for (size_t f : far)
                for (size_t c = 0; c < 3; ++c)
                    if (b.faces[f + c] == split)
                        b.faces[f + c] = copy;
            // The copy shares the rest position, so the links Rebuild makes for it have the same
            // rest lengths as before.
            b.rest.push_back(b.rest[split]);
            b.parents.push_back(split);
            b.lastFinite.push_back(positions[split]);
            positions.push_back(positions[split]);
            touched[split] = touched[other] = 1;
            touched.push_back(1);
            // Constraint arrays grow only if they covered all particles so far; an array that was
            // never set stays empty and constraints stay off.
            for (std::vector<btVector3>* list : {&b.constrainPositions, &b.constrainNormals})
                if (list->size() == size_t(copy))
                    list->push_back((*list)[split]);
            if (b.coefficients.size() == size_t(copy))
                b.coefficients.push_back(b.coefficients[split]);
            torn = true;
            break;
        }
    }
    // One rebuild covers all tears of this step. It deletes the body that the local reference
    // names, so the reference must not be used afterwards.
    if (torn)
        Rebuild();
}

// The receive buffers: positions, normals, triangle indices and parent indices, each up to its maximum, and
// the counts written.
void Cloth::WriteMeshData()
{
    const MeshData& data = m_Desc.meshData;
    const btSoftBody& body = *m_Bullet->body;
    const uint32_t n = uint32_t(body.m_nodes.size());
    const bool sixteen = (data.flags & kMeshData16BitIndices) != 0;
    // Without vertex buffers the full count is still reported, so a caller can learn how much room
    // the cloth needs.
    uint32_t vertices = n;
    if (data.verticesPosBegin != nullptr || data.verticesNormalBegin != nullptr)
        vertices = std::min(n, data.maxVertices);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        const btSoftBody::Node& node = body.m_nodes[int(i)];
        if (data.verticesPosBegin != nullptr)
            WriteVec(data.verticesPosBegin, i, data.verticesPosByteStride, node.m_x);
        if (data.verticesNormalBegin != nullptr)
            WriteVec(data.verticesNormalBegin, i, data.verticesNormalByteStride,
                     IsFinite(node.m_n) ? node.m_n : btVector3(0, 0, 0));
    }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = vertices;
    const std::vector<uint32_t>& faces = m_Bullet->faces;
    uint32_t indices = uint32_t(faces.size());
    if (data.indicesBegin != nullptr)
    {
        // Rounded down to whole triangles: a maximum of 10 indices writes 9.
        indices = std::min(indices, data.maxIndices / 3 * 3);
        for (uint32_t i = 0; i < indices; ++i)
            WriteIndex(data.indicesBegin, i, data.indicesByteStride, sixteen, faces[i]);
    }
    if (data.numIndicesPtr != nullptr)
        *data.numIndicesPtr = indices;
    uint32_t parents = n;
    if (data.parentIndicesBegin != nullptr)
    {
        parents = std::min(n, data.maxParentIndices);
        for (uint32_t i = 0; i < parents; ++i)
            WriteIndex(data.parentIndicesBegin, i, data.parentIndicesByteStride, sixteen, m_Bullet->parents[i]);
    }
    if (data.numParentIndicesPtr != nullptr)
        *data.numParentIndicesPtr = parents;
}
} // namespace PhysicsKit
