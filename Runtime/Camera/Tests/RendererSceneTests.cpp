/*
 * Checks two layers of culling support: the state a base renderer keeps for itself, and the
 * scene's packed node and bound arrays, which renderers refer to by handle. A handle is a position
 * in those arrays, so the scene tests add, remove or destroy renderers and then compare the node
 * order, read back as names, with the expected one. The visibility tests drive frames from
 * RendererSceneBeginFrame through RenderCameras and compare the recorded callbacks. Changes asked
 * for during a walk or while the scene is locked are deferred, so these tests check the request
 * apart from the step that applies it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CullingTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/Hash.h"

using culltest::Calls;
using culltest::CullingTest;
using culltest::TestRenderer;
using culltest::TestRendererBase;

namespace
{
class BaseRendererTest : public CullingTest
{
};

// The defaults are read before the first GetWorldAABB, because that call refreshes the renderer
// and clears both dirty flags.
TEST_F(BaseRendererTest, ConstructionDefaultsAndLazyTransformRefresh)
{
    TestRenderer& renderer = MakeRenderer("A", Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f), false);
    EXPECT_EQ(renderer.GetRendererType(), kRendererMesh);
    EXPECT_EQ(renderer.GetLightmapIndex(), -1);
    // The index is kept in a byte where 255 means none; GetLightmapIndex turns it into -1.
    EXPECT_EQ(renderer.GetLightmapIndexByte(), 255);
    EXPECT_FALSE(renderer.IsLightmapped());
    EXPECT_FALSE(renderer.HasLightmapIndex());
    EXPECT_TRUE(renderer.GetCastShadows());
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_TRUE(renderer.IsTransformDirty());
    EXPECT_TRUE(renderer.IsBoundsDirty());
    EXPECT_EQ(renderer.GetPropertyBlock(), nullptr);
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
    const Vector4f scaleOffset = renderer.GetLightmapScaleOffset();
    EXPECT_EQ(scaleOffset.x, 1.0f);
    EXPECT_EQ(scaleOffset.y, 1.0f);
    EXPECT_EQ(scaleOffset.z, 0.0f);
    EXPECT_EQ(scaleOffset.w, 0.0f);

    AABB box;
    renderer.GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(1, 2, 3));
    // The fetch happens inside GetWorldAABB: one transform update and both flags cleared, without
    // a separate refresh call.
    EXPECT_EQ(renderer.transformUpdates, 1);
    EXPECT_FALSE(renderer.IsTransformDirty());
    EXPECT_FALSE(renderer.IsBoundsDirty());
    // Clean: no refresh, the kept bounds are returned even when the source moved.
    renderer.bounds = AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1));
    renderer.GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(renderer.transformUpdates, 1);
    // Changing bounds marks nothing. This call makes the next GetWorldAABB read the source again,
    // so the centre goes from 1, 2, 3 to 9, 9, 9 and the count from 1 to 2.
    renderer.SetTransformDirty();
    renderer.GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(9, 9, 9));
    EXPECT_EQ(renderer.transformUpdates, 2);

    VisibleNode node;
    EXPECT_EQ(node.lodFade, 0.0f);
    EXPECT_EQ(node.renderer, nullptr);
}

// Indices 0 to 253 are real lightmaps. 254 is stored and counts as an index but not as
// lightmapped, 255 and -1 quietly mean none, and other values log an error and store 255.
TEST_F(BaseRendererTest, LightmapIndexTable)
{
    TestRenderer& renderer = MakeRenderer("A", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    struct Case
    {
        int index;
        int stored;
        bool error;
        bool lightmapped;
        bool hasIndex;
    };
    const Case cases[] = {
        {0, 0, false, true, true},       {5, 5, false, true, true},      {253, 253, false, true, true},
        {254, 254, false, false, true},  {255, 255, false, false, false}, {-1, 255, false, false, false},
        {256, 255, true, false, false},  {1000, 255, true, false, false}, {-7, 255, true, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts from a valid index, so a refused value is seen to replace it with 255 rather than
        // leave the 3 in place.
        renderer.SetLightmapIndex(3);
        // Created after the reset to 3, so the log holds messages from the tested call alone.
        ScopedLogCapture log;
        renderer.SetLightmapIndex(c.index);
        EXPECT_EQ(renderer.GetLightmapIndexByte(), c.stored) << c.index;
        EXPECT_EQ(renderer.GetLightmapIndex(), c.stored == 255 ? -1 : c.stored) << c.index;
        EXPECT_EQ(renderer.IsLightmapped(), c.lightmapped) << c.index;
        EXPECT_EQ(renderer.HasLightmapIndex(), c.hasIndex) << c.index;
        if (c.error)
            EXPECT_EQ(culltest::Messages(log), std::vector<std::string>{"Lightmap index must be less than 256"}) << c.index;
        else
            EXPECT_EQ(log.Count(), 0u) << c.index;
    }
}

// The hash covers the block's 32-bit words with the renderers' seed; without a block it is 0.
const uint32_t kBlockWords[] = {0x3f800000u, 7u, 0xdeadbeefu};
// Ignores the block it is given and hands out the constant words, so the hash can be checked
// without a real block. The count is in words, not bytes, and the pointer stays valid because the
// array has static lifetime.
bool FakeBlockWords(const RendererPropertyBlock&, const uint32_t*& words, size_t& count)
{
    words = kBlockWords;
    count = 3;
    return true;
}

TEST_F(BaseRendererTest, CustomPropertiesHashIsTheMurmurHashOfTheBlockWords)
{
    TestRenderer& renderer = MakeRenderer("A", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    renderer.UpdateCustomPropertiesHash();
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);

    const RendererPropertyBlockHooks hooks{&FakeBlockWords};
    // The hooks are installed by the address of a local and not on the renderer, so the test sets
    // them back to null at its end while that local is still alive.
    SetRendererPropertyBlockHooks(&hooks);
    // FakeBlockWords never looks at the block, so aligned storage with a non-null address is
    // enough to act as one.
    alignas(8) char storage[8] = {};
    renderer.SetPropertyBlockPointer(reinterpret_cast<RendererPropertyBlock*>(storage));
    renderer.UpdateCustomPropertiesHash();
    // The hook reports 3 words, while the hash takes a length in bytes: sizeof gives 3 x 4 = 12.
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), ComputeMurmurHash32(kBlockWords, sizeof(kBlockWords), 0x9747b28cu));
    EXPECT_NE(renderer.GetCustomPropertiesHash(), 0u);

    renderer.SetPropertyBlockPointer(nullptr);
    // Changing the pointer is followed by an explicit update, here as above; the hash is a stored
    // value that this call recomputes.
    renderer.UpdateCustomPropertiesHash();
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
    SetRendererPropertyBlockHooks(nullptr);
}

class RendererSceneTest : public CullingTest
{
protected:
    using Names = std::vector<std::string>;
};

// Removal fills the hole with the last node, so the order changes and the moved renderer must
// learn its new handle. With A to E at 0 to 4, removing B puts E at 1, and removing A later puts C
// at 0.
TEST_F(RendererSceneTest, AddAndRemoveWriteEveryMovedHandleBack)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 1));
    TestRenderer& b = MakeRenderer("B", Vector3f(0, 0, 2));
    TestRenderer& c = MakeRenderer("C", Vector3f(0, 0, 3));
    TestRenderer& d = MakeRenderer("D", Vector3f(0, 0, 4));
    // Set once D is already in the scene, and checked after D registers again, when its new node
    // takes the value.
    d.layer = 5;
    TestRenderer& e = MakeRenderer("E", Vector3f(0, 0, 5));
    // The extra parentheses keep the preprocessor from splitting the braced list into macro
    // arguments at its commas.
    EXPECT_EQ(Nodes(), (Names{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(Scene().GetBound(2).m_Center, Vector3f(0, 0, 3));
    EXPECT_EQ(Scene().GetNode(0).occlusionIndex, -1);

    // A middle node: the last one moves into its slot.
    EXPECT_EQ(Scene().RemoveRenderer(b.handle), &b);
    // The scene was called directly, so the test clears the handle itself. Left at 1, it would now
    // name E's node.
    b.handle = kInvalidSceneHandle;
    EXPECT_EQ(Nodes(), (Names{"A", "E", "C", "D"}));
    EXPECT_EQ(Scene().GetBound(1).m_Center, Vector3f(0, 0, 5));
    // The last node: the arrays only shrink.
    EXPECT_EQ(Scene().RemoveRenderer(d.handle), &d);
    d.handle = kInvalidSceneHandle;
    EXPECT_EQ(Nodes(), (Names{"A", "E", "C"}));
    // The first.
    a.Unregister();
    EXPECT_EQ(Nodes(), (Names{"C", "E"}));
    // Re-adding appends.
    d.Register();
    EXPECT_EQ(Nodes(), (Names{"C", "E", "D"}));
    EXPECT_EQ(Scene().GetNode(2).layer, 5u);
    // A destroyed renderer leaves.
    DestroyGameObjectHierarchy(e.GetGameObject());
    // E was added at 4 but sat at 1 by now, so taking out the right node depends on the handle
    // written back when B left.
    EXPECT_EQ(Nodes(), (Names{"C", "D"}));
    (void)c;
}

TEST_F(RendererSceneTest, HandlesOutsideTheArraysAreRefused)
{
    MakeRenderer("A", Vector3f(0, 0, 1));
    MakeRenderer("B", Vector3f(0, 0, 2));
    // With two nodes the valid handles are 0 and 1, so 2 is the first one past the end.
    for (int handle : {-1, 2, 1000, -1000})
    {
        ScopedLogCapture log;
        EXPECT_EQ(Scene().RemoveRenderer(handle), nullptr);
        EXPECT_EQ(culltest::Messages(log), std::vector<std::string>{"Invalid SceneHandle"}) << handle;
    }
    EXPECT_EQ(Nodes(), (Names{"A", "B"}));
    // The renderer-side writers ignore them.
    Scene().MarkBoundsDirty(2);
    Scene().SetRendererLayer(-1, 3);
    Scene().SetRendererLOD(7, 1, 1);
    Scene().SetNeedsWillRenderObject(2, true);
    // Runs the queue of dirty bounds, where the handle 2 passed to MarkBoundsDirty would turn up
    // if it had been accepted.
    Scene().UpdateDirtyBounds();
    EXPECT_EQ(Nodes(), (Names{"A", "B"}));
}

// Applying the highest handle first ensures that the node moved into a hole is not itself waiting
// for removal. With 0 and 3 pending out of four nodes, starting at 0 would move node 3 there and
// leave the pending handle 3 past the end.
TEST_F(RendererSceneTest, LockedRemovalsWaitAndApplyHighestFirst)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 1));
    TestRenderer& b = MakeRenderer("B", Vector3f(0, 0, 2));
    TestRenderer& c = MakeRenderer("C", Vector3f(0, 0, 3));
    TestRenderer& d = MakeRenderer("D", Vector3f(0, 0, 4));
    Scene().Lock(true);
    // Adding is refused while locked.
    TestRenderer& late = MakeRenderer("Late", Vector3f(0, 0, 5));
    // A refused registration leaves the renderer without a handle, and the count below stays at
    // four.
    EXPECT_EQ(late.handle, kInvalidSceneHandle);
    // Removals stay in place, flagged.
    EXPECT_EQ(Scene().RemoveRenderer(a.handle), &a);
    EXPECT_EQ(Scene().RemoveRenderer(c.handle), &c);
    EXPECT_EQ(Scene().RemoveRenderer(c.handle), &c); // twice: still one removal
    EXPECT_EQ(Scene().GetRendererCount(), 4);
    EXPECT_EQ(Scene().GetNode(0).pendingRemoval, 1);
    EXPECT_EQ(Scene().GetNode(2).pendingRemoval, 1);
    EXPECT_EQ(Scene().GetNode(1).pendingRemoval, 0);
    a.handle = c.handle = kInvalidSceneHandle;
    Scene().Lock(false);
    // Nothing is removed until the pending removals are applied: 2 first (D moves there), then 0 (D again).
    EXPECT_EQ(Scene().GetRendererCount(), 4);
    Scene().ApplyPendingRemovals();
    EXPECT_EQ(Nodes(), (Names{"D", "B"}));
    EXPECT_TRUE(Scene().GetPendingRemovals().empty());
    // A's flag went with A's node; D's node, which now fills slot 0, brought its own clear flag.
    EXPECT_EQ(Scene().GetNode(0).pendingRemoval, 0);
    (void)b;
    (void)d;
}

// Setting bounds flags the node and leaves the scene's copy stale until UpdateDirtyBounds reads
// the renderer. That is why the second value set on A, 6, is the one that arrives, and 5 is not
// seen.
TEST_F(RendererSceneTest, DirtyBoundsAreReadOnceBeforeCulling)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 1));
    TestRenderer& b = MakeRenderer("B", Vector3f(0, 0, 2));
    TestRenderer& c = MakeRenderer("C", Vector3f(0, 0, 3));
    a.SetBounds(AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)));
    a.SetBounds(AABB(Vector3f(6, 0, 0), Vector3f(1, 1, 1)));
    c.SetBounds(AABB(Vector3f(7, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(Scene().GetNode(0).boundsDirty, 1);
    EXPECT_EQ(Scene().GetBound(0).m_Center, Vector3f(0, 0, 1));
    // C (dirty) moves into B's slot and is queued under its new handle.
    b.Unregister();
    EXPECT_EQ(c.handle, 1);
    Scene().UpdateDirtyBounds();
    EXPECT_EQ(Scene().GetBound(0).m_Center, Vector3f(6, 0, 0));
    EXPECT_EQ(Scene().GetBound(1).m_Center, Vector3f(7, 0, 0));
    EXPECT_EQ(Scene().GetNode(0).boundsDirty, 0);
    EXPECT_EQ(Scene().GetNode(1).boundsDirty, 0);
}

// Two cameras see A and B in the first frame, only A in the second, nothing in the third and fourth: one
// became-visible per renderer in the first frame, none while a renderer stays visible, and became-invisible
// at the start of the frame after the last one it was seen in.
TEST_F(RendererSceneTest, VisibilityBytesOverThreeFramesWithTwoCameras)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 10));
    TestRenderer& b = MakeRenderer("B", Vector3f(1, 0, 10));
    Camera& first = MakeCameraAt("First", Vector3f(0, 0, 0), 0.0f);
    Camera& second = MakeCameraAt("Second", Vector3f(0, 0, 0), 1.0f);
    (void)first;
    (void)second;

    // Pushes a marker into the call list first, so the expected list also shows in which frame a
    // callback came. Begin frame must run before the cameras, since it moves the visibility bits
    // on by one frame and sends became-invisible.
    auto frame = [&] {
        Calls().push_back("frame");
        GetRenderingServices()->RendererSceneBeginFrame();
        manager->RenderCameras();
        GetRenderingServices()->RendererSceneEndFrame();
    };
    frame();
    EXPECT_EQ(Scene().GetVisibilityByte(a.handle), kVisibleThisFrame | kBecameVisibleSent);
    EXPECT_EQ(Scene().GetVisibilityByte(b.handle), kVisibleThisFrame | kBecameVisibleSent);
    EXPECT_TRUE(a.IsVisibleInScene());

    // The cameras at the origin see z = 10, so z = -10 lies behind them.
    b.SetBounds(AABB(Vector3f(0, 0, -10), Vector3f(0.5f, 0.5f, 0.5f)));
    frame();
    EXPECT_EQ(Scene().GetVisibilityByte(a.handle), kVisibleThisFrame | kVisibleLastFrame);
    // B still carries the last-frame bit and has not been told yet. The third begin frame finds it
    // unseen in the second and sends became-invisible, right after the third marker.
    EXPECT_EQ(Scene().GetVisibilityByte(b.handle), kVisibleLastFrame);

    a.SetBounds(AABB(Vector3f(0, 0, -10), Vector3f(0.5f, 0.5f, 0.5f)));
    frame();
    EXPECT_EQ(Scene().GetVisibilityByte(a.handle), kVisibleLastFrame);
    frame();
    EXPECT_EQ(Scene().GetVisibilityByte(a.handle), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"frame", "visible A", "visible B", "frame", "frame", "invisible B",
                                                 "frame", "invisible A"}));
    EXPECT_FALSE(a.IsVisibleInScene());
    EXPECT_FALSE(b.IsVisibleInScene());
}

// Scripts destroy renderers from inside the visibility callbacks: the nodes wait for the walk to end,
// later renderers of the walk are not called once destroyed, and every handle still matches its node.
TEST_F(RendererSceneTest, RenderersDestroyedInsideVisibilityCallbacks)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 10));
    TestRenderer& b = MakeRenderer("B", Vector3f(1, 0, 10));
    TestRenderer& c = MakeRenderer("C", Vector3f(2, 0, 10));
    TestRenderer& d = MakeRenderer("D", Vector3f(3, 0, 10));
    MakeCameraAt("Main", Vector3f(0, 0, 0));
    // The callback destroys B, so the reference b must not be used once the cameras have rendered.
    GameObject* bObject = &b.GetGameObject();
    a.onVisible = [&](TestRendererBase&) { DestroyGameObjectHierarchy(*bObject); };
    manager->RenderCameras();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"visible A", "visible C", "visible D"}));
    // B's node goes after the walk and the last node, D, takes slot 1.
    EXPECT_EQ(Nodes(), (Names{"A", "D", "C"}));

    // Next frame nothing is seen; C's became-invisible destroys D and A.
    Calls().clear();
    for (TestRenderer* r : {&a, &c, &d})
        r->SetBounds(AABB(Vector3f(0, 0, -10), Vector3f(0.5f, 0.5f, 0.5f)));
    // Turns the visible bits into last-frame bits. The cameras then see nothing, so the second
    // begin frame below finds three renderers to report as invisible.
    GetRenderingServices()->RendererSceneBeginFrame();
    manager->RenderCameras();
    GameObject* aObject = &a.GetGameObject();
    GameObject* dObject = &d.GetGameObject();
    // The walk follows node order A, D, C, so both victims have had their own callback by the time
    // C destroys them.
    c.onInvisible = [&](TestRendererBase&) {
        DestroyGameObjectHierarchy(*dObject);
        DestroyGameObjectHierarchy(*aObject);
    };
    GetRenderingServices()->RendererSceneBeginFrame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"invisible A", "invisible D", "invisible C"}));
    EXPECT_EQ(Nodes(), (Names{"C"}));
}
} // namespace
