/*
 * Exercises the skinned mesh renderer from mesh and bones to the vertices in its buffer, with a
 * fake device that keeps buffers in ordinary memory. The fixture builds a three-vertex mesh whose
 * results can be worked out by hand and tears renderers down while that device is still current.
 * Tests skin directly, through a draw, through the list of visible renderers, or through the cloth
 * step, which hands vertices to a physics stub before they reach the buffer. Others cover
 * blend-shape weights, bounds, loading, and the animation binding that ties attribute names to
 * mesh channels by hash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Camera/TextureServices.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
// A device whose buffers keep their vertices in memory, so that skinned output can be read back.
class SkinDevice : public GfxDeviceRecorder
{
public:
    // Returns the fake under its base type but also keeps it in vbos with its real type.
    VBO* CreateVBO() override
    {
        auto* vbo = new CpuFakeVBO();
        vbos.push_back(vbo);
        return vbo;
    }
    // Takes the buffer off the list before deleting it, so vbos does not keep a dangling pointer.
    void DeleteVBO(VBO* vbo) override
    {
        vbos.erase(std::remove(vbos.begin(), vbos.end(), vbo), vbos.end());
        delete vbo;
    }
    std::vector<CpuFakeVBO*> vbos;
};

// Positions of a buffer's stream 0 (the first 12 bytes of each vertex).
std::vector<Vector3f> Positions(const VBO* vbo)
{
    // The cast holds for buffers made by SkinDevice, so it depends on the renderer having been
    // given its buffer while that device was set.
    const auto* fake = static_cast<const CpuFakeVBO*>(vbo);
    std::vector<Vector3f> out;
    const uint32_t stride = fake->GetStream(0).stride;
    // A stride of 0 gives an empty result, which the size check or an index in the test then deals
    // with, rather than the same bytes read again for each vertex.
    for (uint32_t v = 0; stride != 0 && v < fake->vertexCount; ++v)
    {
        Vector3f p;
        // Copied byte by byte, since the stream is a plain byte array with no promise of float
        // alignment.
        std::memcpy(&p, fake->streamBytes[0].data() + size_t(v) * stride, 12);
        out.push_back(p);
    }
    return out;
}

// Allows 1e-5 per component, because the skin matrices are products of several transforms and may
// be off by rounding. The label tells which step of a longer test failed.
void ExpectSkinnedNear(const Vector3f& a, const Vector3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

class SkinnedMeshRendererTest : public cameratest::CameraTest
{
protected:
    // The base class sets up first; its device is then replaced, before a test creates a renderer.
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        SetGfxDevice(&skinDevice);
    }
    void TearDown() override
    {
        // Renderers give their buffers back to the device that made them.
        std::vector<Object*> renderers;
        // Collects the renderers first and destroys them in a second pass, so the search does not
        // run over objects that are being removed.
        Object::FindAllDerivedObjects(ClassID::SkinnedMeshRenderer, &renderers, false);
        for (Object* renderer : renderers)
            DestroySingleObject(renderer);
        // Puts the fixture's own device back once the renderers are gone and before the base class
        // cleans up with it.
        SetGfxDevice(&device);
        cameratest::CameraTest::TearDown();
    }

    // Three vertices with normals: vertex 0 on bone 0, vertex 1 on bone 1, vertex 2 half and half.
    static Mesh& MakeSkinnedMesh(int bindPoses = 2)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        mesh->SetVertices(positions, 3);
        mesh->SetNormals(normals, 3);
        // Entries not set below stay at their defaults, so vertex 0 uses bone 0 without naming it.
        BoneInfluence skin[3];
        skin[0].weight[0] = 1.0f;
        skin[1].weight[0] = 1.0f;
        skin[1].boneIndex[0] = 1;
        skin[2].weight[0] = skin[2].weight[1] = 0.5f;
        skin[2].boneIndex[1] = 1;
        mesh->SetBoneWeights(skin, 3);
        // Identity bind poses add no movement of their own: a vertex follows its bones' transforms
        // directly, which keeps the expected numbers simple.
        std::vector<Matrix4x4f> poses(static_cast<size_t>(bindPoses));
        for (Matrix4x4f& pose : poses)
            pose.SetIdentity();
        mesh->SetBindposes(poses.data(), poses.size());
        mesh->SetSubMeshCount(1, false);
        const uint32_t tri[3] = {0, 1, 2};
        mesh->SetTriangles(tri, 3, 0);
        // Comes after the vertices and triangles are in place, since the bounds are computed from
        // them.
        mesh->RecalculateBounds();
        return *mesh;
    }

    // Channels named by the texts, each with one frame (full weight 100) moving vertex 0 by (1, 0, 0).
    static void AddChannels(Mesh& mesh, const std::vector<const char*>& names)
    {
        BlendShapeData& data = mesh.GetBlendShapeDataForWriting();
        for (const char* name : names)
        {
            MeshBlendShapeChannel channel;
            channel.name = ConstantString(name, kMemDynamicArray);
            // The same CRC-32 that the animation binding computes from an attribute name; with
            // another hash the binding would not find the channel.
            channel.nameHash = ComputeCRC32(name, std::strlen(name));
            // Taken before the shape is pushed, so it is the index that the new shape will get.
            // Calling this again on the same mesh appends after the channels already there.
            channel.frameIndex = int(data.shapes.size());
            channel.frameCount = 1;
            data.channels.push_back(channel);
            MeshBlendShape shape;
            shape.firstVertex = uint32_t(data.vertices.size());
            shape.vertexCount = 1;
            data.shapes.push_back(shape);
            // The vertex index is left at its default, so the delta applies to vertex 0.
            BlendShapeVertex v;
            v.vertex = Vector3f(1, 0, 0);
            data.vertices.push_back(v);
            data.fullWeights.push_back(100.0f);
        }
    }

    static GameObject& MakeObject(const char* name, const char* component = "SkinnedMeshRenderer")
    {
        // Objects are created inactive; activating them here puts the renderer to work as it would
        // be in a scene.
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", component, nullptr);
        gameObject->Activate();
        return *gameObject;
    }
    // The look-up result is dereferenced without a check, so the object must have been made with a
    // skinned mesh renderer.
    static SkinnedMeshRenderer& Renderer(GameObject& gameObject)
    {
        return *static_cast<SkinnedMeshRenderer*>(gameObject.FindComponentExactClass(ClassID::SkinnedMeshRenderer));
    }
    // A renderer on mesh with two bone objects: bone 0 at the origin, bone 1 moved by (2, 0, 0).
    SkinnedMeshRenderer& MakeRenderer(Mesh& mesh, const char* name = "R")
    {
        GameObject& object = MakeObject(name);
        SkinnedMeshRenderer& renderer = Renderer(object);
        // Up to four bones per vertex, so that vertex 2 can use both of its halves.
        renderer.SetQuality(4);
        renderer.SetSharedMesh(&mesh);
        GameObject& bone0 = MakeObject("Bone0", "Transform");
        GameObject& bone1 = MakeObject("Bone1", "Transform");
        bone1.GetTransform().SetLocalPosition(Vector3f(2, 0, 0));
        // Bones are passed as the instance IDs of transforms, not of game objects, and their order
        // must match the bone indices in the mesh.
        const int bones[2] = {bone0.GetTransform().GetInstanceID(), bone1.GetTransform().GetInstanceID()};
        renderer.SetBones(bones, 2);
        return renderer;
    }

    // A member of the fixture, so it still exists in TearDown when the renderers return their
    // buffers.
    SkinDevice skinDevice;
};

TEST_F(SkinnedMeshRendererTest, SkinNowWritesTheBonesPosesRelativeToTheRootIntoItsBuffer)
{
    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    // The argument is the mask of vertex channels that the output is wanted for, here exactly
    // those the mesh has.
    ASSERT_TRUE(renderer.SkinNow(mesh.GetAvailableChannels()));
    ASSERT_NE(renderer.GetDeviceBuffer(), nullptr);
    std::vector<Vector3f> p = Positions(renderer.GetDeviceBuffer());
    ASSERT_EQ(p.size(), 3u);
    ExpectSkinnedNear(p[0], Vector3f(1, 0, 0), "bone 0 at the origin");
    ExpectSkinnedNear(p[1], Vector3f(2, 1, 0), "bone 1 moved by 2 in x");
    // Half of the vertex at (0, 0, 1) and half of it moved to (2, 0, 1) make (1, 0, 1).
    ExpectSkinnedNear(p[2], Vector3f(1, 0, 1), "half and half");

    // The root moved by (10, 0, 0): the vertices come out in the root's space.
    renderer.GetGameObject().GetTransform().SetLocalPosition(Vector3f(10, 0, 0));
    ASSERT_TRUE(renderer.SkinNow(mesh.GetAvailableChannels()));
    p = Positions(renderer.GetDeviceBuffer());
    // The bone stays at x = 2 in the world while the root goes to 10, hence 2 - 10 = -8.
    ExpectSkinnedNear(p[1], Vector3f(-8, 1, 0), "relative to the root");

    // A pass reading colours from a mesh without them gives the mesh white ones; the skinned stream keeps
    // only positions and normals.
    const uint32_t colors = 1u << kVertexChannelColor;
    ASSERT_TRUE(renderer.SkinNow(mesh.GetAvailableChannels() | colors));
    EXPECT_NE(mesh.GetAvailableChannels() & colors, 0u);
    // A mask of 3 has two bits set, for positions and normals. Colours placed in stream 0 would
    // change the stride of the skinned data.
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, 3u);
    ExpectSkinnedNear(Positions(renderer.GetDeviceBuffer())[1], Vector3f(-8, 1, 0), "still skinned");
    // The renderer's own buffer must not be the one that the mesh shares with other users, or
    // skinning would overwrite the mesh for them.
    EXPECT_TRUE(mesh.GetSharedVBO() == nullptr || mesh.GetSharedVBO() != renderer.GetDeviceBuffer());
}

TEST_F(SkinnedMeshRendererTest, BlendShapesOnASkinnedMeshAreAppliedWhenTheirWeightIsActive)
{
    Mesh& mesh = MakeSkinnedMesh();
    AddChannels(mesh, {"Smile"});
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetSharedMesh(&mesh);
    renderer.SetBlendShapeWeight(0, 50.0f);
    ASSERT_TRUE(renderer.SkinNow(mesh.GetAvailableChannels()));
    // Vertex 0 starts at x = 1 and gains 50 / 100 of the delta (1, 0, 0), which makes 1.5. Bone 0
    // is at the origin and adds nothing.
    ExpectSkinnedNear(Positions(renderer.GetDeviceBuffer())[0], Vector3f(1.5f, 0, 0),
                      "half the frame, then bone 0");
    // All weights 0: skinned without a blend-shape pass.
    renderer.SetBlendShapeWeight(0, 0.0f);
    ASSERT_TRUE(renderer.SkinNow(mesh.GetAvailableChannels()));
    ExpectSkinnedNear(Positions(renderer.GetDeviceBuffer())[0], Vector3f(1, 0, 0), "no blend shape");
}

TEST_F(SkinnedMeshRendererTest, BadBoneInfluencesAreRefusedWithTheMessage)
{
    struct Case
    {
        const char* what;
        int32_t bone;
    };
    // The mesh has two bind poses, so 0 and 1 are the valid indices and 2 is the first one past
    // them.
    const Case cases[] = {{"index equal to the bind-pose count", 2}, {"negative index", -1}};
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeSkinnedMesh();
        BoneInfluence skin[3];
        for (BoneInfluence& s : skin)
            s.weight[0] = 1.0f;
        skin[1].boneIndex[0] = c.bone;
        // The mesh itself accepts the bad index. The mismatch is found later, when skinning brings
        // influences and bones together.
        ASSERT_TRUE(mesh.SetBoneWeights(skin, 3));
        SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
        ScopedLogCapture log;
        EXPECT_FALSE(renderer.SkinNow(mesh.GetAvailableChannels())) << c.what;
        // The message is checked along with the failed result, since skinning can also fail for
        // other reasons, such as missing bones.
        EXPECT_NE(log.All().find("Bone influences do not match bones."), std::string::npos) << c.what;
    }
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseOtherIndices)
{
    Mesh& mesh = MakeSkinnedMesh();
    AddChannels(mesh, {"A", "B", "C"});
    SkinnedMeshRenderer& renderer = Renderer(MakeObject("R"));
    renderer.SetSharedMesh(&mesh);
    ASSERT_EQ(renderer.GetBlendShapeChannelCount(), 3);
    // Assigning a mesh does not create weights. The array stays empty until the first weight is
    // stored.
    ASSERT_TRUE(renderer.GetBlendShapeWeights().empty());
    struct Case
    {
        int index;
        float value;
        bool stored;
    };
    // The smallest int is written as a difference, because 2147483648 does not fit in an int
    // before the minus is applied. The valid index 2 comes last to show that refused ones did no
    // harm.
    const Case cases[] = {{1, 40.0f, true}, {3, 10.0f, false}, {-1, 10.0f, false}, {-2147483647 - 1, 1.0f, false},
                          {2, 70.0f, true}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        renderer.SetBlendShapeWeight(c.index, c.value);
        if (c.stored)
        {
            EXPECT_EQ(log.Count(), 0u) << c.index;
            // Storing index 1 already brings the array to 3, the channel count, and not to 2.
            EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 3u);
            EXPECT_EQ(renderer.GetBlendShapeWeight(unsigned(c.index)), c.value);
        }
        else
        {
            // The index is printed as it was passed, sign included. The size is left out of the
            // comparison.
            EXPECT_NE(log.All().find("Array index (" + std::to_string(c.index) + ") is out of bounds (size="),
                      std::string::npos)
                << c.index;
        }
    }
    // Channel 0 was not set here, so it holds the 0 that the array was filled with. Reading index
    // 3, one past the end, also gives 0.
    EXPECT_EQ(renderer.GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeight(3), 0.0f);
    // A renderer without a mesh has no channels.
    SkinnedMeshRenderer& empty = Renderer(MakeObject("Empty"));
    ScopedLogCapture log;
    empty.SetBlendShapeWeight(0, 1.0f);
    // The same message with size 0: without a mesh even index 0 is refused.
    EXPECT_NE(log.All().find("Array index (0) is out of bounds (size=0)"), std::string::npos);
}

TEST_F(SkinnedMeshRendererTest, OnlyVisibleRenderersAreSkinnedByThePlayersStep)
{
    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& seen = MakeRenderer(mesh, "Seen");
    SkinnedMeshRenderer& unseen = MakeRenderer(mesh, "Unseen");
    // Creating a renderer with mesh and bones does not put it on the skinning list; becoming
    // visible does.
    EXPECT_FALSE(seen.IsInSkinningList());
    seen.RendererBecameVisible();
    EXPECT_TRUE(seen.IsInSkinningList());
    EXPECT_FALSE(unseen.IsInSkinningList());
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinningListHead(), &seen);

    GetCameraTextureServices().UpdateAllSkinnedMeshes(1);
    ASSERT_NE(seen.GetDeviceBuffer(), nullptr);
    ExpectSkinnedNear(Positions(seen.GetDeviceBuffer())[1], Vector3f(2, 1, 0), "skinned in the pass");
    // The unseen renderer has the same mesh and bones, so the missing buffer is due to its not
    // being on the list.
    EXPECT_EQ(unseen.GetDeviceBuffer(), nullptr);

    // Disabled or invisible renderers leave the list.
    seen.SetEnabled(false);
    // The test asks for the registration to be updated after changing the enabled state, so that
    // the list is checked once the change has been applied.
    seen.UpdateSceneRegistration();
    EXPECT_FALSE(seen.IsInSkinningList());
    seen.SetEnabled(true);
    seen.UpdateSceneRegistration();
    EXPECT_TRUE(seen.IsInSkinningList());
    seen.RendererBecameInvisible();
    EXPECT_FALSE(seen.IsInSkinningList());
    // With no renderer left the head must be null, and no longer point at one that was removed.
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinningListHead(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, RenderSkinsAtTheFirstDrawAndRefusesMeshesWithoutSkinOrBlendShapes)
{
    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    VertexChannelBindings channels;
    renderer.RendererBecameVisible();
    // No SkinNow has been called, so the draw itself has to fill the buffer.
    renderer.Render(0, channels);
    ASSERT_NE(renderer.GetDeviceBuffer(), nullptr);
    // Counted to show that the call went on to draw and did not stop after skinning.
    EXPECT_EQ(static_cast<CpuFakeVBO*>(renderer.GetDeviceBuffer())->draws.size(), 1u);
    ExpectSkinnedNear(Positions(renderer.GetDeviceBuffer())[1], Vector3f(2, 1, 0), "skinned at the draw");

    auto* plain = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    plain->SetVertices(positions, 3);
    SkinnedMeshRenderer& other = Renderer(MakeObject("Plain"));
    other.SetSharedMesh(plain);
    ScopedLogCapture log;
    other.Render(0, channels);
    EXPECT_NE(log.All().find("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."),
              std::string::npos);
    // The refusal comes before a buffer is made, so nothing is left behind for the plain mesh.
    EXPECT_EQ(other.GetDeviceBuffer(), nullptr);
    // No mesh: nothing, silently.
    SkinnedMeshRenderer& none = Renderer(MakeObject("None"));
    // Drops the message from the plain mesh, so the count of 0 below refers to the renderer
    // without a mesh.
    log.Clear();
    none.Render(0, channels);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SkinnedMeshRendererTest, ABlendShapeOnlyMeshIsDeformedWithoutBones)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(1, false);
    const uint32_t tri[3] = {0, 1, 2};
    mesh->SetTriangles(tri, 3, 0);
    AddChannels(*mesh, {"Open"});
    SkinnedMeshRenderer& renderer = Renderer(MakeObject("R"));
    renderer.SetSharedMesh(mesh);
    // Equal to the frame's full weight, so the delta counts in full and vertex 0 goes from the
    // origin to (1, 0, 0).
    renderer.SetBlendShapeWeight(0, 100.0f);
    ASSERT_TRUE(renderer.SkinNow(mesh->GetAvailableChannels()));
    ExpectSkinnedNear(Positions(renderer.GetDeviceBuffer())[0], Vector3f(1, 0, 0), "frame applied whole");
    ExpectSkinnedNear(Positions(renderer.GetDeviceBuffer())[2], Vector3f(0, 1, 0), "untouched vertex");

    // Under a scaled root the whole local-to-world matrix draws it; the inverse scale is kept.
    renderer.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    // The change of scale is announced by hand before the update, so that the transform info is
    // worked out afresh.
    renderer.SetTransformDirty();
    renderer.UpdateTransformInfo();
    const TransformInfo& info = renderer.GetTransformInfoNoRefresh();
    EXPECT_FLOAT_EQ(info.worldMatrix.m_Data[0], 2.0f);
    // The inverse of the uniform scale 2 is 1 / 2.
    EXPECT_FLOAT_EQ(info.invScale, 0.5f);
    // Masking and comparing with the same constant requires each bit of it to be set, whatever
    // other bits are present.
    EXPECT_EQ(info.transformType & kUniformScaleTransformType, kUniformScaleTransformType);
    // Without skin the bounds are the mesh's own.
    EXPECT_FALSE(renderer.IsAABBDirty());
}

TEST_F(SkinnedMeshRendererTest, TransformTypeAsksForRenormalisedNormalsUnlessOneBoneMovesEachVertex)
{
    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    struct Case
    {
        int quality;
        bool renormalise;
    };
    // With one bone the normal passes through a single matrix. Blending two or four matrices can
    // shorten it, for example between bones turned apart, so those cases ask for renormalising.
    const Case cases[] = {{1, false}, {2, true}, {4, true}};
    for (const Case& c : cases)
    {
        // One renderer goes through the cases in turn, so the update has to clear or set the flag
        // from the current quality and not keep an earlier answer.
        renderer.SetQuality(c.quality);
        renderer.UpdateTransformInfo();
        EXPECT_EQ((renderer.GetTransformInfoNoRefresh().transformType & kNonUniformScaleTransformType) != 0,
                  c.renormalise)
            << c.quality;
    }
}

TEST_F(SkinnedMeshRendererTest, BoundsComeFromTheBonesOnceWhileDirtyOrEveryTimeWhenUpdatedOffscreen)
{
    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    // The bounds start out dirty, which is what makes the first update compute them from the
    // bones.
    ASSERT_TRUE(renderer.IsAABBDirty());
    renderer.UpdateTransformInfo();
    EXPECT_FALSE(renderer.IsAABBDirty());
    // Bone 0 covers vertices 0 and 2 at the origin, bone 1 vertices 1 and 2 moved by (2, 0, 0).
    const AABB first = renderer.GetLocalBoundsSetting();
    // Bone 0 covers (1, 0, 0) and (0, 0, 1); bone 1 covers (0, 1, 0) and (0, 0, 1), moved to x =
    // 2. Together they reach from (0, 0, 0) to (2, 1, 1).
    ExpectSkinnedNear(first.GetMin(), Vector3f(0, 0, 0), "min");
    ExpectSkinnedNear(first.GetMax(), Vector3f(2, 1, 1), "max");

    Transform& bone1 = *renderer.GetBones()[1].Get();
    bone1.SetLocalPosition(Vector3f(5, 0, 0));
    // Moving a bone does not mark the bounds dirty, so this update keeps the stored box although
    // bone 1 is now at x = 5.
    renderer.UpdateTransformInfo();
    ExpectSkinnedNear(renderer.GetLocalBoundsSetting().GetMax(), Vector3f(2, 1, 1), "kept while not dirty");

    renderer.SetUpdateWhenOffscreen(true);
    renderer.UpdateTransformInfo();
    // Here the world box is read instead of the stored local one. The root is at the origin
    // without rotation or scale, so the numbers agree in both spaces: bone 1 at x = 5 gives a
    // maximum of (5, 1, 1).
    ExpectSkinnedNear(renderer.GetTransformInfoNoRefresh().worldAABB.GetMax(), Vector3f(5, 1, 1),
                      "from the bones");
}

TEST_F(SkinnedMeshRendererTest, AMeshWhoseBoneHashesDifferFromItsBindPosesIsNotBound)
{
    Mesh& mesh = MakeSkinnedMesh();
    // One hash against the two bind poses of the mesh, so the counts cannot match.
    const uint32_t hashes[1] = {7};
    mesh.SetBoneNameHashes(hashes, 1);
    SkinnedMeshRenderer& renderer = Renderer(MakeObject("R"));
    renderer.SetSharedMesh(&mesh);
    ScopedLogCapture log;
    EXPECT_FALSE(renderer.BindToAnimator());
    EXPECT_NE(log.All().find("Bones do not match bindpose."), std::string::npos);
    // Without bones the skin matrices cannot be made: nothing is skinned.
    EXPECT_FALSE(renderer.SkinNow(mesh.GetAvailableChannels()));
    // A refused binding must leave no animator attached.
    EXPECT_EQ(renderer.GetAnimator(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, StoredWeightsAreFittedToTheMeshChannelsAfterLoading)
{
    Mesh& mesh = MakeSkinnedMesh();
    AddChannels(mesh, {"A", "B"});
    SkinnedMeshRenderer& renderer = Renderer(MakeObject("R"));
    renderer.SetSharedMesh(&mesh);
    renderer.SetBlendShapeWeight(0, 10.0f);
    renderer.SetBlendShapeWeight(1, 20.0f);
    renderer.SetQuality(2);
    renderer.SetUpdateWhenOffscreen(true);
    // The bytes stand in for a stored scene. The renderer is written to them, and a second one, on
    // its own object, is filled from them.
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(renderer, bytes, kTransferNone));

    SkinnedMeshRenderer& copy = Renderer(MakeObject("Copy"));
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
    // Called by hand after the read, because the weights are fitted to the mesh in this step.
    copy.OnAfterLoad(0);
    EXPECT_EQ(copy.GetSharedMeshID(), mesh.GetInstanceID());
    EXPECT_EQ(copy.GetQuality(), 2);
    EXPECT_TRUE(copy.GetUpdateWhenOffscreen());
    ASSERT_EQ(copy.GetBlendShapeWeights().size(), 2u);
    EXPECT_EQ(copy.GetBlendShapeWeight(1), 20.0f);

    // A mesh with fewer channels cuts the array; more channels pad it with 0.
    AddChannels(mesh, {"C", "D"});
    // The two added channels make four, so the stored pair is kept at the front and two zeros are
    // appended.
    copy.OnAfterLoad(0);
    ASSERT_EQ(copy.GetBlendShapeWeights().size(), 4u);
    EXPECT_EQ(copy.GetBlendShapeWeight(3), 0.0f);
    // Cuts the channel list alone; its shapes and weights stay behind. The fitting goes by the
    // number of channels.
    mesh.GetBlendShapeDataForWriting().channels.resize(1);
    copy.OnAfterLoad(0);
    EXPECT_EQ(copy.GetBlendShapeWeights().size(), 1u);

    // The table is global and may already exist. The test removes it at the end only if it created
    // it, so that later users keep theirs.
    const bool made = GetFieldNameConversionTable() == nullptr;
    if (made)
        CreateFieldNameConversionTable();
    // Class initialisation registers former field names in the table, so the table has to be there
    // first.
    SkinnedMeshRenderer::InitializeClass();
    const FieldNameConversionTable::FormerNames* names =
        GetFieldNameConversionTable()->Find("SkinnedMeshRenderer", "m_Mesh");
    ASSERT_NE(names, nullptr);
    // Data stored under the old field name m_LodMesh is thus still read into m_Mesh.
    EXPECT_EQ(names->count("m_LodMesh"), 1u);
    if (made)
        DestroyFieldNameConversionTable();
}

namespace
{
// The physics module's cloth hand-over: the vertices it was given.
class ClothPhysics : public IPhysics
{
public:
    void SetSkinnedClothVertices(Object& cloth, const void* positions, const void* normals, const void* tangents,
                                 int stride) override
    {
        // Counted so that the test can tell that the ordinary phase made no call and the cloth
        // phase exactly one.
        ++calls;
        lastCloth = &cloth;
        Vector3f p;
        // Skips one stride to read vertex 1, the one moved by bone 1. The value is copied, so the
        // stub does not hold on to the caller's memory.
        std::memcpy(&p, static_cast<const uint8_t*>(positions) + stride, 12);
        secondPosition = p;
        hadNormals = normals != nullptr;
        hadTangents = tangents != nullptr;
        lastStride = stride;
    }
    int calls = 0;
    Object* lastCloth = nullptr;
    Vector3f secondPosition;
    bool hadNormals = false;
    // Starts as true, the opposite of what the test expects, so false can only have been set by a
    // call.
    bool hadTangents = true;
    int lastStride = 0;
};
} // namespace

TEST_F(SkinnedMeshRendererTest, ClothRenderersAreSkinnedIntoMemoryByTheClothPhaseOnly)
{
    ClothPhysics physics;
    // Physics is a global interface and the stub is a local object. The previous one is kept to be
    // put back at the end, before the stub goes out of scope.
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    GameObject& clothObject = MakeObject("Cloth", "Transform");
    // Naming a cloth object is what moves this renderer from the ordinary phase to the cloth
    // phase. Being visible is not enough.
    renderer.SetCloth(&clothObject);
    renderer.RendererBecameVisible();

    // The player's phase leaves it to the cloth step.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    // No output in memory and no call to physics: this phase has passed the renderer over although
    // it is on the list.
    EXPECT_TRUE(renderer.GetCPUOutput().empty());
    EXPECT_EQ(physics.calls, 0);

    // Filled by the cloth phase with the renderers it skinned, and passed on later to the copy
    // into the buffers.
    DynamicArray<SkinnedMeshRenderer*> prepared;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0, &prepared);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0], &renderer);
    ASSERT_EQ(physics.calls, 1);
    EXPECT_EQ(physics.lastCloth, &clothObject);
    // Phase 0 skins relative to the root's position: the root is at the origin here.
    ExpectSkinnedNear(physics.secondPosition, Vector3f(2, 1, 0), "skinned into memory");
    EXPECT_TRUE(physics.hadNormals);
    EXPECT_FALSE(physics.hadTangents);
    // 12 bytes of position and 12 of normal; the mesh has no tangents, which is why their pointer
    // was null.
    EXPECT_EQ(physics.lastStride, 24);
    ASSERT_EQ(renderer.GetCPUOutput().size(), 3u * 24u);

    // After the cloth step the output reaches the device buffer.
    ASSERT_NE(renderer.GetDeviceBuffer(), nullptr);
    auto* buffer = static_cast<CpuFakeVBO*>(renderer.GetDeviceBuffer());
    // Wipes the buffer, so the positions found after the copy must have been written by it and not
    // by an earlier step.
    std::fill(buffer->streamBytes[0].begin(), buffer->streamBytes[0].end(), 0);
    // Takes the vertices from the memory output, which gives the cloth step room to work on them
    // before they are drawn.
    SkinnedMeshRenderer::CopyClothSkinningToBuffers(prepared);
    ExpectSkinnedNear(Positions(buffer)[1], Vector3f(2, 1, 0), "copied into the buffer");
    SetIPhysics(previous);
}

// The blend-shape animation binding ------------------------------------------------------------------------

TEST_F(SkinnedMeshRendererTest, TheBlendShapeBindingHashesNamesAndBindsTheFirstMatchingChannel)
{
    IAnimationBinding* binding = GetAnimationBindingCache().FindCustomBinding(ClassID::SkinnedMeshRenderer, 20);
    ASSERT_NE(binding, nullptr);
    struct Case
    {
        const char* attribute;
        bool reference;
        bool made;
        uint32_t hash;
    };
    // The prefix must match in case and be followed by a name that may be empty. The hash covers
    // just the part behind the dot: for blendShape.123456789 that is the nine digits.
    const Case cases[] = {
        {"blendShape.", false, true, 0u},                 // CRC-32 of no bytes
        {"blendShape.123456789", false, true, 0xCBF43926u}, // the standard check value
        {"blendShape.Smile", true, false, 0u},            // object curves are not blend shapes
        {"material.Smile", false, false, 0u},
        {"blendshape.Smile", false, false, 0u},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding->ParseAttribute(EngineString(c.attribute), c.reference, generic), c.made) << c.attribute;
        // A refused attribute leaves no meaningful hash, so the value is compared only for
        // accepted ones.
        if (c.made)
        {
            EXPECT_EQ(generic.attribute, c.hash) << c.attribute;
        }
    }

    Mesh& mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = Renderer(MakeObject("R"));
    GenericBinding smile;
    ASSERT_TRUE(binding->ParseAttribute(EngineString("blendShape.Smile"), false, smile));
    uint32_t word = 0;
    // Bound before the renderer has a mesh: not bound.
    EXPECT_EQ(binding->Bind(renderer, smile, word), kAnimationBindingFailed);
    // Two channels share the name Smile and hence the hash. The first of them, index 1, must be
    // chosen.
    AddChannels(mesh, {"Blink", "Smile", "Smile"});
    renderer.SetSharedMesh(&mesh);
    ASSERT_EQ(binding->Bind(renderer, smile, word), 100002);
    // Binding writes the channel index into word. The later calls take that number as their
    // target, so the hash is not searched for again on each value.
    EXPECT_EQ(word, 1u);
    GenericBinding unknown;
    ASSERT_TRUE(binding->ParseAttribute(EngineString("blendShape.Frown"), false, unknown));
    // Parsing accepts a name that no channel has, since it sees just the text. The mismatch
    // appears when the hash is looked up in the mesh.
    EXPECT_EQ(binding->Bind(renderer, unknown, word), kAnimationBindingFailed);

    // Values go through the renderer's weights.
    GenericCurveTarget curve;
    curve.targetObject = &renderer;
    // The index that binding returned for Smile, set here by hand.
    curve.target = 1;
    binding->SetFloat(curve, 35.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 35.0f);
    EXPECT_EQ(binding->GetFloat(curve), 35.0f);
    EXPECT_EQ(binding->GetReference(curve), 0);
    // One past the three channels. Writing reports the index as the renderer does, and reading it
    // gives 0.
    curve.target = 3;
    ScopedLogCapture log;
    binding->SetFloat(curve, 1.0f);
    EXPECT_NE(log.All().find("Array index (3) is out of bounds"), std::string::npos);
    EXPECT_EQ(binding->GetFloat(curve), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, TheBlendShapeBindingConvertsPropertyPathsAndAttributes)
{
    IAnimationBinding* binding = GetAnimationBindingCache().FindCustomBinding(ClassID::SkinnedMeshRenderer, 20);
    ASSERT_NE(binding, nullptr);
    Mesh& mesh = MakeSkinnedMesh();
    AddChannels(mesh, {"Blink", "Smile", "Frown"});
    SkinnedMeshRenderer& renderer = Renderer(MakeObject("R"));
    renderer.SetSharedMesh(&mesh);
    struct Case
    {
        const char* path;
        const char* attribute;
    };
    // An index is accepted only if it names an existing channel. Besides 3 and -1, empty brackets
    // and a number too large for 32 bits must give an empty attribute and not wrap round to a
    // valid channel, and another array's path is refused.
    const Case cases[] = {
        {"m_BlendShapeWeights.Array.data[0]", "blendShape.Blink"},
        {"m_BlendShapeWeights.Array.data[2]", "blendShape.Frown"},
        {"m_BlendShapeWeights.Array.data[3]", ""}, // one past the channels
        {"m_BlendShapeWeights.Array.data[-1]", ""},
        {"m_BlendShapeWeights.Array.data[]", ""},
        {"m_BlendShapeWeights.Array.data[99999999999]", ""},
        {"m_Materials.Array.data[0]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(binding->PropertyPathToAttribute(renderer, c.path).c_str()), c.attribute) << c.path;
    // The attribute number goes into the brackets as it stands (unsigned decimal).
    GenericBinding frown;
    frown.attribute = 2;
    EXPECT_EQ(std::string(binding->AttributeToPropertyPath(frown).c_str()), "m_BlendShapeWeights.Array.data[2]");
    frown.attribute = 0xCBF43926u;
    // 0xCBF43926 is above the largest signed int, so formatting it as signed would print a
    // negative number.
    EXPECT_EQ(std::string(binding->AttributeToPropertyPath(frown).c_str()),
              "m_BlendShapeWeights.Array.data[3421780262]");
    // Other objects answer nothing.
    Transform& transform = renderer.GetGameObject().GetTransform();
    // The path itself is valid, as the first case has shown. The empty answer comes from the
    // object not being a skinned mesh renderer.
    EXPECT_TRUE(binding->PropertyPathToAttribute(transform, cases[0].path).empty());

    // The mesh-side look-ups.
    const BlendShapeData& data = mesh.GetBlendShapeData();
    EXPECT_EQ(std::string(GetBlendShapeChannelName(data, 1)), "Smile");
    // Out-of-range indices on either side give an empty string, so callers can use the result
    // without a null check.
    EXPECT_EQ(std::string(GetBlendShapeChannelName(data, -1)), "");
    EXPECT_EQ(std::string(GetBlendShapeChannelName(data, 3)), "");
    EXPECT_EQ(GetBlendShapeChannelIndexByName(data, "Frown"), 2);
    // Names are compared with case, and -1 stands for not found.
    EXPECT_EQ(GetBlendShapeChannelIndexByName(data, "frown"), -1);
    // The 5 is the length of Smile without the terminator, as AddChannels hashed it. Including the
    // zero byte would give another hash.
    EXPECT_EQ(GetBlendShapeChannelIndexByHash(data, ComputeCRC32("Smile", 5)), 1);
}
} // namespace
