// Kavra::SkinnedCloth with real skinning: a strip of ten vertices on two bones, skinned by its skinned mesh
// renderer in the cloth pass before rendering; the cloth follows the skinned vertices exactly at maximum
// distance 0 and within the distance otherwise, fades its distances in, gets the root's motion as
// accelerations, writes back in the renderer's space under a rotated root and is made again when the mesh
// changes. Also the stored form, the defaults and the bad inputs.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/Cloth.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/Tests/ClothRenderTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"

using Kavra::ClothConstrainCoefficients;
using Kavra::SkinnedCloth;

namespace
{
using namespace clothtest;
// Vertices run row by row, so vertex i sits in column i % kColumns. MakeStrip and Expected both
// depend on that order and on the bone split at column 2.
constexpr int kColumns = 5;

// Copies through memcpy because stored fields can lie at any byte offset. Nothing is
// bounds-checked: offset + sizeof(T) must stay within bytes.
template <class T> T ReadStored(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Overwrites sizeof(T) bytes in place and never grows the vector, so the same precondition holds
// as for ReadStored.
template <class T> void PatchStored(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// MakeCloth fills the renderer and bone members, and Expected and Output read them, so a test must
// call MakeCloth before either. A second MakeCloth call repoints all three members, and later
// checks then concern the newer strip.
class SkinnedClothTest : public ClothEngineTest
{
protected:
    // A strip of kColumns x rows vertices 0.5 apart in the x-y plane, normals along z; the first two
    // columns on bone 0, the others on bone 1 (whose bind pose sits at x = 1).
    static Mesh& MakeStrip(int rows = 2, bool normals = true)
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions, directions;
        std::vector<BoneInfluence> skin;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c)
            {
                // Row r, column c becomes index r * 5 + c; index 7, for example, is row 1, column
                // 2 at (1, -0.5, 0).
                positions.push_back(Vector3f(0.5f * float(c), -0.5f * float(r), 0.0f));
                directions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
                BoneInfluence influence;
                // Only influence slot 0 gets a weight, so a vertex moves rigidly with one bone.
                // Expected relies on this when it applies a single bone matrix per vertex instead
                // of a blend.
                influence.weight[0] = 1.0f;
                influence.boneIndex[0] = c < 2 ? 0 : 1;
                skin.push_back(influence);
            }
        mesh->SetVertices(positions.data(), positions.size());
        // Without normals the directions are still gathered but never handed to the mesh; the
        // bad-input test uses such a strip to provoke the cloth's warning.
        if (normals)
            mesh->SetNormals(directions.data(), directions.size());
        mesh->SetBoneWeights(skin.data(), skin.size());
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        // The inverse of bone 1's rest position: a vertex at x = 1.5 becomes 0.5 in bone space and
        // returns to 1.5 while the bone stands unturned at x = 1. Expected repeats this matrix by
        // hand, so the two must change together.
        poses[1].SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
        mesh->SetBindposes(poses, 2);
        mesh->SetSubMeshCount(1, false);
        std::vector<uint32_t> triangles;
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < kColumns; ++c)
            {
                // Corners of one cell: a and b above, d and e below. The first cell gives 0, 1, 5,
                // 6 and the triangles (0, 5, 1) and (1, 5, 6), both wound the same way round. A
                // strip of one row would have no triangles.
                const uint32_t a = uint32_t(r * kColumns + c), b = a + 1, d = a + kColumns, e = d + 1;
                triangles.insert(triangles.end(), {a, d, b, b, d, e});
            }
        mesh->SetTriangles(triangles.data(), triangles.size(), 0);
        mesh->RecalculateBounds();
        return *mesh;
    }

    // The renderer of the strip with its two bones (bone 1 at x = 1, turned by `bend` degrees about z) and
    // the skinned cloth on the same object; the renderer is seen, so the cloth pass skins it.
    SkinnedCloth& MakeCloth(Mesh* mesh, float bend = 0.0f)
    {
        GameObject& object = MakeObject("Strip", "SkinnedMeshRenderer");
        renderer =
            static_cast<SkinnedMeshRenderer*>(object.FindComponentExactClass(ClassID::SkinnedMeshRenderer));
        renderer->SetQuality(4);
        // A null mesh leaves the renderer without one, which the tests use to get a cloth
        // component that has no kit cloth yet.
        if (mesh != nullptr)
            renderer->SetSharedMesh(mesh);
        bone0 = &MakeObject("Bone0").GetTransform();
        bone1 = &MakeObject("Bone1").GetTransform();
        bone1->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        bone1->SetLocalEulerAngles(Vector3f(0.0f, 0.0f, bend));
        const int bones[2] = {bone0->GetInstanceID(), bone1->GetInstanceID()};
        // The order of the ids has to match the bone indices in the mesh: entry 0 is used by
        // columns 0 and 1, entry 1 by the rest.
        renderer->SetBones(bones, 2);
        renderer->RendererBecameVisible();
        EngineString error;
        // The component comes last, once mesh and bones are in place, because adding it already
        // makes the kit cloth: tests look at GetKitCloth straight after this call, with no frame
        // in between.
        auto* cloth =
            static_cast<SkinnedCloth*>(AddComponent(object, ClassID::SkinnedCloth, nullptr, &error));
        EXPECT_NE(cloth, nullptr) << error.c_str();
        return *cloth;
    }

    // Every coefficient at maximum distance d, the weight at once at its target.
    static void SetDistance(SkinnedCloth& cloth, float d)
    {
        // Only maxDistance changes; the bias and the two collision values of an entry stay as they
        // were.
        for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
            c.maxDistance = d;
        // A fade time of 0 takes effect at the next late update, so the weight still has its old
        // value when this helper returns. A test needs at least one Frame before it compares
        // positions.
        cloth.SetFadeTime(0.0f);
        cloth.ApplyConstrainCoefficients();
    }

    // One frame of the player loop as far as cloth goes: late behaviours, then the cloth pass.
    void Frame(float seconds = 0.02f)
    {
        // Time has to advance first, since the late update works out fade and root velocity from
        // the frame's delta. The late update then sets weight and acceleration before the cloth
        // pass skins and steps with them.
        NextFrame(seconds);
        GetLateBehaviourManager().Update();
        physics->BeforeRender();
    }

    // The skinned vertices in the renderer's space: root^-1 x bone x bind pose x vertex.
    std::vector<Vector3f> Expected(Mesh& mesh)
    {
        Transform& root = renderer->GetGameObject().GetTransform();
        Matrix4x4f toRoot;
        // Uses the root's position and rotation only, without its scale, so the result is meant
        // for roots of scale 1, as in these tests.
        toRoot.SetTRInverse(root.GetPosition(), root.GetRotation());
        std::vector<Vector3f> vertices(mesh.GetVertexCount());
        mesh.GetVertices(vertices.data());
        std::vector<Vector3f> out;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            // The modulo recovers the column for a strip of any number of rows; the limit 2 must
            // match the one in MakeStrip.
            const bool onBone1 = int(i) % kColumns >= 2;
            Matrix4x4f bind;
            if (onBone1)
                bind.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
            else
                bind.SetIdentity();
            const Matrix4x4f bone = (onBone1 ? bone1 : bone0)->GetLocalToWorldMatrix();
            // Read from the inside out. With a bend of 45 degrees and the root at the origin,
            // vertex 4 at (2, 0, 0) becomes (1, 0, 0) in bone 1's space, turns to (0.707, 0.707,
            // 0) and lands at (1.707, 0.707, 0).
            out.push_back(toRoot.MultiplyPoint3(bone.MultiplyPoint3(bind.MultiplyPoint3(vertices[i]))));
        }
        return out;
    }

    // Reads the positions back from the renderer's device buffer, so the comparison covers the
    // write-back and not just the state inside the kit.
    std::vector<Vector3f> Output() const { return BufferPositions(renderer->GetDeviceBuffer()); }

    // Null until MakeCloth has run. The fixture only points at these components; they belong to
    // the objects made for the strip and its bones.
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* bone0 = nullptr;
    Transform* bone1 = nullptr;
};

TEST_F(SkinnedClothTest, TheComponentsDefaultsAndReset)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    // The weight starts at 0 with a target of 1, so a new cloth fades in over the 0.1 s checked
    // below instead of starting at full strength.
    EXPECT_EQ(cloth.GetConstrainWeight(), 0.0f);
    EXPECT_EQ(cloth.GetTargetWeight(), 1.0f);
    EXPECT_EQ(cloth.GetFadeTime(), 0.1f);
    EXPECT_TRUE(cloth.ArePositionsDirty());
    EXPECT_EQ(cloth.GetWorldVelocityScale(), 0.5f);
    EXPECT_EQ(cloth.GetWorldAccelerationScale(), 1.0f);
    EXPECT_TRUE(cloth.IsInLateList());
    EXPECT_EQ(renderer->GetCloth(), &cloth);
    // Made in the first cloth scene, without collisions, one coefficient per particle with the defaults.
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(&cloth.GetKitCloth()->GetScene(), GetClothScenes()[0]);
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothDisableCollision, 0u);
    ASSERT_EQ(cloth.GetCoefficients().size(), size_t(2 * kColumns));
    for (const ClothConstrainCoefficients& c : cloth.GetCoefficients())
    {
        EXPECT_EQ(c.maxDistance, 0.05f);
        EXPECT_EQ(c.maxDistanceBias, 0.0f);
        EXPECT_EQ(c.collisionSphereRadius, 0.5f);
        EXPECT_EQ(c.collisionSphereDistance, 0.0f);
    }
    // Values different from the defaults first, so that the checks after Reset cannot pass by
    // leaving things untouched.
    cloth.SetWorldVelocityScale(3.0f);
    cloth.SetWorldAccelerationScale(4.0f);
    cloth.SetThickness(0.5f);
    cloth.Reset();
    EXPECT_EQ(cloth.GetWorldVelocityScale(), 0.5f);
    EXPECT_EQ(cloth.GetWorldAccelerationScale(), 1.0f);
    EXPECT_EQ(cloth.GetThickness(), 0.2f);

    // Destroyed, it leaves the renderer and its scene.
    DestroySingleObject(&cloth);
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    EXPECT_EQ(GetClothScenes()[0]->GetNbCloths(), 0u);
}

TEST_F(SkinnedClothTest, AtMaximumDistanceZeroTheOutputIsTheSkinnedStrip)
{
    Mesh& mesh = MakeStrip();
    // The bend moves bone 1 away from its bind pose. Unbent, the skinned strip would equal the
    // mesh's own vertices, and an output that was never skinned would pass too.
    SkinnedCloth& cloth = MakeCloth(&mesh, 45.0f);
    SetDistance(cloth, 0.0f);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    // Stops here unless the weight is exactly at its target, since the positions are only meant to
    // coincide with the skin once the fade is over.
    ASSERT_EQ(cloth.GetConstrainWeight(), 1.0f);
    const std::vector<Vector3f> expected = Expected(mesh);
    const std::vector<Vector3f> output = Output();
    ASSERT_EQ(output.size(), expected.size());
    // The bent end really is away from the mesh's own vertices.
    EXPECT_GT(expected[4].y, 0.5f);
    for (size_t i = 0; i < output.size(); ++i)
    {
        EXPECT_NEAR(output[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(output[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(output[i].z, expected[i].z, 1e-4f) << i;
    }
    // The bone moves on: the output follows.
    bone1->SetLocalEulerAngles(Vector3f(0.0f, 0.0f, -30.0f));
    // A single frame has to be enough: the bone is turned before the pass, and the output may not
    // lag behind by a frame.
    Frame();
    const std::vector<Vector3f> moved = Expected(mesh);
    const std::vector<Vector3f> followed = Output();
    for (size_t i = 0; i < followed.size(); ++i)
        EXPECT_LT(Magnitude(followed[i] - moved[i]), 1e-4f) << i;
}

TEST_F(SkinnedClothTest, WithADistanceTheParticlesHangWithinItOfTheSkinnedStrip)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    const float d = 0.1f;
    SetDistance(cloth, d);
    float largest = 0.0f;
    // Forty frames of 0.02 s make 0.8 s of simulation, and the limit is checked in each frame, not
    // just at the end.
    for (int frame = 0; frame < 40; ++frame)
    {
        Frame();
        const std::vector<Vector3f> expected = Expected(mesh);
        const std::vector<Vector3f> output = Output();
        ASSERT_EQ(output.size(), expected.size());
        for (size_t i = 0; i < output.size(); ++i)
        {
            const float off = Magnitude(output[i] - expected[i]);
            // A NaN would slip through the maximum below, because std::max keeps its first
            // argument when the comparison is false. The assertion ends the test at the first such
            // vertex and names frame and index.
            ASSERT_TRUE(std::isfinite(off)) << frame << " " << i;
            EXPECT_LE(off, d + 1e-4f) << frame << " " << i;
            // Keeps the peak over all frames and vertices. The check after the loop uses it to
            // tell a moving cloth from one that merely sticks to the skin, which would satisfy the
            // upper limit as well.
            largest = std::max(largest, off);
        }
    }
    // Gravity pulled them out to the distance.
    EXPECT_GT(largest, 0.5f * d);
}

TEST_F(SkinnedClothTest, TheWeightFadesInAfterEnablingOrJumpsWithoutAFadeTime)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    struct Row
    {
        // Length of the frame in seconds, and the weight expected after its late update.
        float frame;
        float weight;
    };
    // 0.1 s from 0 to 1, stopping at 1.
    const Row rows[] = {{0.02f, 0.2f}, {0.02f, 0.4f}, {0.03f, 0.7f},
                        {0.02f, 0.9f}, {0.05f, 1.0f}, {0.02f, 1.0f}};
    // The weight grows by frame / 0.1: 0.02 s adds 0.2, 0.03 s adds 0.3. The fifth row would reach
    // 0.9 + 0.5 = 1.4 and is held at 1, and the sixth leaves it there.
    for (const Row& row : rows)
    {
        NextFrame(row.frame);
        // Called directly, without the cloth pass, so only the fade is exercised here. No skinned
        // vertices reach the cloth until the Frame further down.
        cloth.LateUpdate();
        EXPECT_NEAR(cloth.GetConstrainWeight(), row.weight, 1e-4f) << row.weight;
    }
    EXPECT_EQ(cloth.GetConstrainWeight(), 1.0f);

    // Enabled again: from 0, with the next skinned vertices teleporting the particles.
    Frame();
    EXPECT_FALSE(cloth.ArePositionsDirty());
    cloth.SetEnabled(false);
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    EXPECT_FALSE(cloth.IsInLateList());
    // Set while disabled in order to show that enabling discards it: the fade time is back at 0.1
    // below. Code that wants another fade time has to set it after enabling.
    cloth.SetFadeTime(0.5f);
    cloth.SetEnabled(true);
    EXPECT_EQ(renderer->GetCloth(), &cloth);
    EXPECT_EQ(cloth.GetConstrainWeight(), 0.0f);
    EXPECT_EQ(cloth.GetTargetWeight(), 1.0f);
    EXPECT_EQ(cloth.GetFadeTime(), 0.1f);
    EXPECT_TRUE(cloth.ArePositionsDirty());
    NextFrame(0.02f);
    cloth.LateUpdate();
    // 0.02 / 0.1 = 0.2 proves the restored fade time is in use; with the 0.5 s set before, the
    // weight would be 0.04.
    EXPECT_NEAR(cloth.GetConstrainWeight(), 0.2f, 1e-5f);

    // Without a fade time the weight jumps to the target at the next late update.
    cloth.SetFadeTime(0.0f);
    // The weight stands at 0.2 from the previous update, so arriving at exactly 0.75 in one step
    // shows that a fade time of 0 skips the interpolation.
    cloth.SetTargetWeight(0.75f);
    NextFrame(0.02f);
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetConstrainWeight(), 0.75f);

    // Faded out to nothing, the component turns itself off.
    cloth.SetTargetWeight(0.0f);
    NextFrame(0.02f);
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetConstrainWeight(), 0.0f);
    // Switching off depends on the weight having arrived at 0 with 0 as its target. A freshly
    // enabled cloth also has weight 0 but aims at 1, and stays on.
    EXPECT_FALSE(cloth.GetEnabled());
}

TEST_F(SkinnedClothTest, TheRootsMotionBecomesTheExternalAcceleration)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    cloth.SetExternalAcceleration(Vector3f(1.0f, 2.0f, 3.0f));
    Transform& root = renderer->GetGameObject().GetTransform();
    struct Row
    {
        float velocityScale, accelerationScale;
        Vector3f step; // the root's move before the frame
    };
    // The first two rows have both scales at 0, yet the cloth must still record position and
    // velocity during them: the third row's expected value builds on the velocity from the second.
    const Row rows[] = {{0.0f, 0.0f, Vector3f(0.1f, 0.0f, 0.0f)},
                        {0.0f, 0.0f, Vector3f(0.0f, 0.3f, 0.0f)},
                        {0.5f, 1.0f, Vector3f(0.1f, 0.0f, 0.0f)},
                        {0.5f, 1.0f, Vector3f(0.1f, 0.0f, 0.0f)},
                        {0.25f, 2.0f, Vector3f(0.0f, -0.2f, 0.05f)}};
    Vector3f lastPosition = root.GetPosition();
    Vector3f lastVelocity(0.0f, 0.0f, 0.0f);
    for (const Row& row : rows)
    {
        cloth.SetWorldVelocityScale(row.velocityScale);
        cloth.SetWorldAccelerationScale(row.accelerationScale);
        // The root moves before the late update, which sees the step as this frame's motion.
        root.SetPosition(root.GetPosition() + row.step);
        NextFrame(0.02f);
        cloth.LateUpdate();
        const float k = GetTimeManager().GetInvDeltaTime();
        const Vector3f p = root.GetPosition();
        // Last minus current position, so v points against the motion: a step of 0.1 in x over
        // 0.02 s gives (-5, 0, 0).
        const Vector3f v = (lastPosition - p) * k;
        // Third row: v = (-5, 0, 0) and lastVelocity = (0, -15, 0). The velocity term is v * (5 *
        // 0.5) = (-12.5, 0, 0), and the change term subtracts (5, -15, 0) * 50, giving (-261.5,
        // 752, 3) in all. In the fourth row the velocity is unchanged, so only the velocity term
        // remains and the result is (-11.5, 2, 3).
        const Vector3f expected = Vector3f(1.0f, 2.0f, 3.0f) + v * (Magnitude(v) * row.velocityScale) -
                                  (lastVelocity - v) * (k * row.accelerationScale);
        lastPosition = p;
        lastVelocity = v;
        const PhysicsKit::Vec3 a = cloth.GetKitCloth()->GetExternalAcceleration();
        EXPECT_NEAR(a.x, expected.x, 1e-3f) << row.velocityScale;
        EXPECT_NEAR(a.y, expected.y, 1e-3f) << row.velocityScale;
        EXPECT_NEAR(a.z, expected.z, 1e-3f) << row.velocityScale;
        if (row.velocityScale == 0.0f && row.accelerationScale == 0.0f)
        {
            // With both scales at 0 the motion terms vanish completely, so exact equality is
            // required here instead of the tolerance above.
            EXPECT_EQ(a.x, 1.0f);
            EXPECT_EQ(a.y, 2.0f);
            EXPECT_EQ(a.z, 3.0f);
        }
        EXPECT_EQ(cloth.GetLastRootPosition(), p);
    }
}

TEST_F(SkinnedClothTest, TheRandomAccelerationTakesThreeDrawsOfTheSharedGenerator)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    // Both scales at 0 keep the root's motion out, leaving the fixed external acceleration plus
    // the random part.
    cloth.SetWorldVelocityScale(0.0f);
    cloth.SetWorldAccelerationScale(0.0f);
    cloth.SetExternalAcceleration(Vector3f(0.0f, -1.0f, 0.0f));
    cloth.SetRandomAcceleration(Vector3f(2.0f, 4.0f, 8.0f));
    // The generator is shared by all cloths, so it is put back to its start both here and before
    // the late update; otherwise the two sequences would not match.
    Kavra::Cloth::ReseedRandom();
    float r[3];
    // The low 23 bits divided by 2^23 lie in [0, 1), so the factor lies in (-1, 1]: bits 0 give 1,
    // 0x400000 gives 0, and 0x7FFFFF comes just short of -1.
    for (float& value : r)
        value = 1.0f - 2.0f * (float(Kavra::Cloth::NextRandom() & 0x7FFFFFu) / 8388608.0f);
    // The fourth value of the sequence. If the cloth draws exactly three numbers, this is what the
    // generator returns next, so it serves as a draw counter.
    const uint32_t next = Kavra::Cloth::NextRandom();
    Kavra::Cloth::ReseedRandom();
    NextFrame(0.02f);
    cloth.LateUpdate();
    const PhysicsKit::Vec3 a = cloth.GetKitCloth()->GetExternalAcceleration();
    // Draws are taken in the order x, y, z, each scaled by its own component. The same arithmetic
    // is repeated here, which is why exact equality is expected.
    EXPECT_EQ(a.x, 2.0f * r[0]);
    EXPECT_EQ(a.y, -1.0f + 4.0f * r[1]);
    EXPECT_EQ(a.z, 8.0f * r[2]);
    // Exactly three draws.
    EXPECT_EQ(Kavra::Cloth::NextRandom(), next);
}

TEST_F(SkinnedClothTest, UnderARotatedMovedRootTheOutputIsInTheRenderersSpace)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh, 30.0f);
    Transform& root = renderer->GetGameObject().GetTransform();
    // The bones are objects of their own and do not move with the root. Only the space in which
    // the output is expressed changes, so a missing or doubled root transform shows up at once.
    root.SetPosition(Vector3f(3.0f, 1.0f, -2.0f));
    root.SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 20.0f));
    SetDistance(cloth, 0.0f);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    const std::vector<Vector3f> expected = Expected(mesh);
    const std::vector<Vector3f> output = Output();
    ASSERT_EQ(output.size(), expected.size());
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_LT(Magnitude(output[i] - expected[i]), 1e-4f) << i;

    // The normals came back the same way: the strip's normal is bone-turned z, seen from the root.
    const auto* fake = static_cast<const CpuFakeVBO*>(renderer->GetDeviceBuffer());
    // Twelve bytes of position and twelve of normal per vertex. The read below depends on this
    // layout: byte 12 is the start of vertex 0's normal.
    ASSERT_EQ(fake->GetStream(0).stride, 24u);
    Vector3f normal;
    std::memcpy(&normal, fake->streamBytes[0].data() + 12, 12);
    Matrix4x4f toRoot;
    toRoot.SetTRInverse(root.GetPosition(), root.GetRotation());
    // Bone 0 is unturned and bone 1 turns about z, so the world normal is the z axis for the whole
    // strip. As a direction it takes only the rotation, not the translation.
    const Vector3f expectedNormal = toRoot.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    // The absolute value accepts a normal on either side of the strip. A product near 1 still
    // demands the right axis and, for a unit normal, the right length.
    EXPECT_NEAR(std::fabs(Dot(normal, expectedNormal)), 1.0f, 1e-3f);
}

TEST_F(SkinnedClothTest, AnotherMeshOrAnEditedMeshMakesTheKitClothAgain)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    // A recognisable value in entry 0, so that it can be found again after the coefficient array
    // has been enlarged.
    cloth.GetCoefficients()[0].maxDistance = 0.25f;
    Frame();
    PhysicsKit::Cloth* first = cloth.GetKitCloth();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNumberOfParticles(), uint32_t(2 * kColumns));

    Mesh& longer = MakeStrip(3);
    renderer->SetSharedMesh(&longer);
    Frame();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Three rows of five make 15 particles instead of 10, which shows that the kit cloth belongs
    // to the new mesh.
    EXPECT_EQ(cloth.GetKitCloth()->GetNumberOfParticles(), uint32_t(3 * kColumns));
    // The coefficients grew with the particles; the stored ones stay.
    ASSERT_EQ(cloth.GetCoefficients().size(), size_t(3 * kColumns));
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, 0.25f);
    EXPECT_EQ(cloth.GetCoefficients()[3 * kColumns - 1].maxDistance, 0.05f);
    EXPECT_EQ(Output().size(), size_t(3 * kColumns));
    // Exactly one cloth in the scene: the one for the first mesh was released and not left to
    // simulate beside the new one.
    EXPECT_EQ(GetClothScenes()[0]->GetNbCloths(), 1u);

    // Vertices edited in place: the cloth is made again from the new ones.
    std::vector<Vector3f> vertices(longer.GetVertexCount());
    longer.GetVertices(vertices.data());
    // Moves the vertices but keeps their number and the triangles, so the particle count cannot
    // reveal the change. Only the positions compared below can.
    for (Vector3f& v : vertices)
        v.z += 1.0f;
    longer.SetVertices(vertices.data(), vertices.size());
    SetDistance(cloth, 0.0f);
    Frame();
    Frame();
    const std::vector<Vector3f> expected = Expected(longer);
    const std::vector<Vector3f> output = Output();
    ASSERT_EQ(output.size(), expected.size());
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_LT(Magnitude(output[i] - expected[i]), 1e-4f) << i;
    EXPECT_EQ(GetClothScenes()[0]->GetNbCloths(), 1u);
}

TEST_F(SkinnedClothTest, BadInputsLeaveNoKitClothOrAWorkingOne)
{
    // A renderer without a mesh: no kit cloth, and frames pass.
    SkinnedCloth& empty = MakeCloth(nullptr);
    EXPECT_EQ(empty.GetKitCloth(), nullptr);
    Frame();
    EXPECT_EQ(empty.GetKitCloth(), nullptr);

    // A cloth alone on an object without any renderer.
    GameObject& bare = MakeObject("Bare");
    EngineString error;
    auto* lonely = static_cast<SkinnedCloth*>(AddComponent(bare, ClassID::SkinnedCloth, nullptr, &error));
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->GetKitCloth(), nullptr);
    // Calls the entry point by hand with null buffers on a cloth that has no kit cloth. This and
    // the write-back after it must return without touching either.
    lonely->SetSkinnedClothVertices(nullptr, nullptr, nullptr, 12);
    lonely->PostSimulationUpdate();
    Frame();

    // A mesh without normals: the cloth's warning, and it still follows the skin.
    ScopedLogCapture capture;
    Mesh& flat = MakeStrip(2, false);
    SkinnedCloth& cloth = MakeCloth(&flat, 20.0f);
    // The missing normals lead to a warning only; the kit cloth is still made, and the positions
    // below still have to match the skin.
    EXPECT_NE(capture.All().find("Cloth simulation requires normals!"), std::string::npos) << capture.All();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    SetDistance(cloth, 0.0f);
    Frame();
    Frame();
    const std::vector<Vector3f> expected = Expected(flat);
    const std::vector<Vector3f> output = Output();
    ASSERT_EQ(output.size(), expected.size());
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_LT(Magnitude(output[i] - expected[i]), 1e-4f) << i;

    // A stored coefficient array shorter than the particles is padded with the defaults.
    cloth.GetCoefficients().resize(3);
    cloth.GetCoefficients()[2].maxDistance = 0.5f;
    // Applying fills the array up to the ten particles. Entries 0 to 2 are kept and 3 to 9 are
    // new; entry 3 held a distance of 0 before the resize, so finding 0.05 there proves a fresh
    // default.
    cloth.ApplyConstrainCoefficients();
    ASSERT_EQ(cloth.GetCoefficients().size(), size_t(2 * kColumns));
    EXPECT_EQ(cloth.GetCoefficients()[2].maxDistance, 0.5f);
    EXPECT_EQ(cloth.GetCoefficients()[3].maxDistance, 0.05f);
    EXPECT_EQ(cloth.GetCoefficients()[3].collisionSphereRadius, 0.5f);
}

TEST_F(SkinnedClothTest, EnabledAgainAfterTheRendererGotItsMeshTheClothIsMadeAtTheNextSkinnedVertices)
{
    SkinnedCloth& cloth = MakeCloth(nullptr);
    ASSERT_EQ(cloth.GetKitCloth(), nullptr);
    // A cloth without a kit cloth does not register with the renderer, so assigning a mesh alone
    // would not bring it in. Turning the component off and on below makes it register.
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    Mesh& mesh = MakeStrip();
    renderer->SetSharedMesh(&mesh);
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    EXPECT_EQ(renderer->GetCloth(), &cloth);
    Frame();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->GetNumberOfParticles(), uint32_t(2 * kColumns));
}

TEST_F(SkinnedClothTest, NothingIsWrittenBackBeforeTheFirstSkinnedVertices)
{
    Mesh& mesh = MakeStrip();
    SkinnedCloth& cloth = MakeCloth(&mesh);
    // Not seen: the pass steps the cloth without skinning the renderer.
    renderer->RendererBecameInvisible();
    // Outside the skinning list the renderer produces no vertices for the cloth, although the pass
    // itself still runs in the two frames below.
    EXPECT_FALSE(renderer->IsInSkinningList());
    Frame();
    Frame();
    EXPECT_TRUE(renderer->GetCPUOutput().empty());
    // Still dirty, since only arriving skinned vertices clear the flag; the first ones will
    // therefore teleport the particles.
    EXPECT_TRUE(cloth.ArePositionsDirty());
}

TEST_F(SkinnedClothTest, StoredFormRoundTripCorruptCountResourceImageAndTypeTree)
{
    GameObject& object = MakeObject("Stored");
    EngineString error;
    auto& cloth = *static_cast<SkinnedCloth*>(AddComponent(object, ClassID::SkinnedCloth, nullptr, &error));
    cloth.SetWorldVelocityScale(0.75f);
    cloth.SetWorldAccelerationScale(2.0f);
    cloth.GetCoefficients().resize(2);
    // In order: maxDistance, maxDistanceBias, collisionSphereRadius, collisionSphereDistance. Four
    // different values make a swapped field visible.
    cloth.GetCoefficients()[1] = ClothConstrainCoefficients{0.3f, 0.1f, 0.7f, 0.2f};
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(cloth);
    // Behaviour 12; the cloth's 16 + 4 + 24; two floats; count; two entries of 16.
    const size_t tail = 12u + 16u + 4u + 24u;
    // The tail starts at byte 56, with the floats at 56 and 60, the count at 64 and the entries at
    // 68 and 84: 100 bytes in all. The reads below use these offsets relative to tail.
    ASSERT_EQ(bytes.size(), tail + 8u + 4u + 32u);
    EXPECT_EQ(ReadStored<float>(bytes, tail), 0.75f);
    EXPECT_EQ(ReadStored<float>(bytes, tail + 4), 2.0f);
    EXPECT_EQ(ReadStored<int32_t>(bytes, tail + 8), 2);
    EXPECT_EQ(ReadStored<float>(bytes, tail + 12), 0.05f);
    EXPECT_EQ(ReadStored<float>(bytes, tail + 28), 0.3f);
    EXPECT_EQ(ReadStored<float>(bytes, tail + 40), 0.2f);

    GameObject& otherObject = MakeObject("Other");
    auto& other =
        *static_cast<SkinnedCloth*>(AddComponent(otherObject, ClassID::SkinnedCloth, nullptr, &error));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_EQ(other.GetWorldVelocityScale(), 0.75f);
    EXPECT_EQ(other.GetWorldAccelerationScale(), 2.0f);
    ASSERT_EQ(other.GetCoefficients().size(), 2u);
    EXPECT_EQ(other.GetCoefficients()[1].maxDistanceBias, 0.1f);
    EXPECT_EQ(other.GetCoefficients()[1].collisionSphereRadius, 0.7f);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(other), bytes);

    // A count larger than the data: the transfer's corruption report, and no coefficients.
    std::vector<uint8_t> corrupt = bytes;
    // Three entries need 48 bytes but only 32 follow. The component holds two entries from the
    // read before, so an empty array shows that they were dropped and not kept.
    PatchStored(corrupt, tail + 8, int32_t(3));
    {
        ScopedLogCapture capture;
        objectmodeltest::ReadStoredForm(other, corrupt);
        EXPECT_TRUE(other.GetCoefficients().empty());
        EXPECT_NE(capture.All().find("is corrupted!"), std::string::npos) << capture.All();
    }

    // From a resource image: the stream holds (count, offset) and the entries come from the image.
    TemporaryFolder folder;
    const ClothConstrainCoefficients image[3] = {
        {9.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}};
    {
        // The inner scope closes the stream, so the entries are written out before the image is
        // loaded from the file.
        std::ofstream out(folder / "cloth.resS", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image), sizeof(image));
    }
    ResourceImage loaded(EngineString((folder / "cloth.resS").c_str()), false);
    ASSERT_TRUE(loaded.IsLoaded());
    // Keeps the 64 bytes before the count and replaces count and entries with a pair of 32-bit
    // values, 72 bytes in total.
    std::vector<uint8_t> placeheld(bytes.begin(), bytes.begin() + std::ptrdiff_t(tail + 8));
    const uint32_t placeholder[2] = {2, 16}; // two entries from byte 16 on
    placeheld.resize(placeheld.size() + 8);
    std::memcpy(placeheld.data() + tail + 8, placeholder, 8);
    {
        serialize_test::VectorCacheReader cache(placeheld, 256);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, placeheld.size(), kTransferNone);
        // The image must be known to the transfer before the component reads, since the pair in
        // the stream only makes sense together with it.
        transfer.RequestResourceImage(&loaded);
        other.VirtualTransferRead(transfer);
        EXPECT_EQ(transfer.EndTransfer(), placeheld.size());
    }
    ASSERT_EQ(other.GetCoefficients().size(), 2u);
    // Offset 16 skips exactly one entry, so the first value read is image[1]'s 1, not the 9 placed
    // in front of it.
    EXPECT_EQ(other.GetCoefficients()[0].maxDistance, 1.0f);
    EXPECT_EQ(other.GetCoefficients()[1].collisionSphereDistance, 8.0f);
    // The component's own copy: it grows without touching the image.
    other.GetCoefficients().resize(4);
    EXPECT_EQ(other.GetCoefficients()[3].maxDistance, 0.05f);
    EXPECT_EQ(reinterpret_cast<const ClothConstrainCoefficients*>(loaded.GetData())[1].maxDistance, 1.0f);

    TypeTreeNode root;
    GenerateTypeTree(cloth, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "SkinnedCloth");
    struct Row
    {
        const char* path;
        const char* type;
        // -1 marks a row whose size is not checked, as for the vector with its variable length.
        int byteSize;
    } rows[] = {{"m_RandomAcceleration", "Vector3f", 12},
                {"m_WorldVelocityScale", "float", 4},
                {"m_WorldAccelerationScale", "float", 4},
                {"m_Coefficients", "vector", -1},
                {"m_Coefficients.Array.data", "ClothConstrainCoefficients", 16},
                {"m_Coefficients.Array.data.maxDistance", "float", 4},
                {"m_Coefficients.Array.data.maxDistanceBias", "float", 4},
                {"m_Coefficients.Array.data.collisionSphereRadius", "float", 4},
                {"m_Coefficients.Array.data.collisionSphereDistance", "float", 4}};
    for (const Row& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_Type, row.type) << row.path;
        if (row.byteSize > 0)
        {
            EXPECT_EQ(node->m_ByteSize, row.byteSize) << row.path;
        }
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Coefficients")->m_MetaFlag & 1u, 1u);
}
} // namespace
