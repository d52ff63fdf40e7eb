/*
 * Checks how the render manager keeps enabled cameras in an on-screen and an off-screen list,
 * walks those lists in passes, and copes when callbacks change them midway. Most tests make
 * cameras, script the cull and render callbacks through Script(), run a pass and compare the log
 * with the expected sequence of events. Changes made inside a pass are held back until it ends, so
 * several tests look at the lists both during and after it. The rest cover the renderables, the
 * OnRenderObject list, the services handed to the player and the lightmap setup. The script log,
 * pipeline hooks, shader keywords and built-in textures are shared state, so a test clears or
 * replaces them at set points in its own sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using namespace cameratest;
using Strings = std::vector<std::string>;

namespace
{
// Adds nothing of its own; gtest takes the suite name from this class, and the set-up comes from
// CameraTest.
class RenderManagerTest : public CameraTest
{
};

// Depth ties keep the order of (re)adding; a depth change re-sorts at once.
TEST_F(RenderManagerTest, CamerasAreOrderedByDepthWithTiesInAddingOrder)
{
    struct Case
    {
        // Printed when an expectation fails, to tell which row it was.
        const char* what;
        std::vector<std::pair<const char*, float>> cameras;
        Strings expected;
    };
    // In the first row B leads with depth 0, then A and C tie at 1 and keep the order in which
    // they were made, giving B, A, C.
    const Case cases[] = {
        {"1, 0, 1", {{"A", 1}, {"B", 0}, {"C", 1}}, {"B", "A", "C"}},
        {"descending", {{"A", 3}, {"B", 2}, {"C", 1}}, {"C", "B", "A"}},
        {"all equal", {{"A", 0}, {"B", 0}, {"C", 0}}, {"A", "B", "C"}},
        {"negative", {{"A", 0}, {"B", -1}, {"C", -1}}, {"B", "C", "A"}},
    };
    for (const Case& c : cases)
    {
        std::vector<Camera*> made;
        for (const auto& [name, depth] : c.cameras)
            made.push_back(&MakeCamera(name, depth));
        EXPECT_EQ(Names(manager->GetOnscreenCameras()), c.expected) << c.what;
        // All rows share one manager, so each row's cameras must go before the next begins. The
        // empty list afterwards also shows that destroying the object takes its camera out.
        for (Camera* camera : made)
            DestroyGameObjectHierarchy(camera->GetGameObject());
        EXPECT_TRUE(manager->GetOnscreenCameras().empty()) << c.what;
    }
}

TEST_F(RenderManagerTest, ADepthChangeReSortsAndAnEqualDepthMovesBehind)
{
    Camera& a = MakeCamera("A", 0);
    MakeCamera("B", 0);
    MakeCamera("C", 1);
    // The value is unchanged, yet the call still counts as adding A again, so it drops behind B,
    // the other camera at depth 0.
    a.SetDepth(0);
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"B", "A", "C"}));
    a.SetDepth(2);
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"B", "C", "A"}));
    // A disabled camera only stores its depth.
    a.SetEnabled(false);
    a.SetDepth(-5);
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"B", "C"}));
    a.SetEnabled(true);
    // Enabling sorts by the depth stored meanwhile: -5 puts A ahead of B at 0 and C at 1.
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"A", "B", "C"}));
}

TEST_F(RenderManagerTest, AddingTwiceKeepsOneEntry)
{
    Camera& a = MakeCamera("A");
    // MakeCamera has already listed the camera, so both of these calls are repeats.
    manager->AddCamera(a);
    manager->AddCamera(a);
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"A"}));
    manager->RemoveCamera(a);
    // The second removal finds nothing to remove and must be harmless.
    manager->RemoveCamera(a);
    EXPECT_TRUE(manager->GetOnscreenCameras().empty());
}

// A target texture moves the camera to the off-screen list, rendered first whatever its depth.
TEST_F(RenderManagerTest, ATargetTextureMovesTheCameraOffscreen)
{
    // The depths are chosen so that one common sort would put Screen first; Mirror leads the log
    // only because its list is rendered by a separate, earlier call.
    MakeCamera("Screen", -10);
    Camera& mirror = MakeCamera("Mirror", 10);
    RenderTexture& texture = MakeRenderTexture(64, 32);
    mirror.SetTargetTexture(&texture);
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"Screen"}));
    EXPECT_EQ(Names(manager->GetOffscreenCameras()), (Strings{"Mirror"}));
    manager->RenderOffscreenCameras();
    manager->RenderCameras();
    EXPECT_EQ(Script().log, (Strings{"cull Mirror", "render Mirror 2", "cull Screen", "render Screen 2"}));
    // The same texture again does nothing; none moves it back.
    mirror.SetTargetTexture(&texture);
    EXPECT_EQ(Names(manager->GetOffscreenCameras()), (Strings{"Mirror"}));
    mirror.SetTargetTexture(nullptr);
    // Back on screen, Mirror takes its place by depth again, 10 after -10.
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"Screen", "Mirror"}));
    EXPECT_TRUE(manager->GetOffscreenCameras().empty());
}

// Edge cases of changes made by camera callbacks inside the passes.
TEST_F(RenderManagerTest, ACameraDisabledInItsCullingIsNotRenderedAndLeavesAfterThePass)
{
    MakeCamera("A", 0);
    Camera& b = MakeCamera("B", 1);
    MakeCamera("C", 2);
    // B is the current camera while it is being culled. Disabling it queues its removal from the
    // list but passes the current camera on to A, the first one remaining.
    Script().onCull = [&](Camera& camera) {
        if (NameOf(camera) == "B")
        {
            camera.SetEnabled(false);
            // Still listed while the pass runs; current camera follows the removal at once.
            EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"A", "B", "C"}));
            EXPECT_EQ(CurrentName(), "A");
        }
    };
    manager->RenderCameras();
    // Each camera is culled and rendered before the next one is culled. B has no render entry
    // because its enabled state is looked at again between the two steps.
    EXPECT_EQ(Script().log, (Strings{"cull A", "render A 2", "cull B", "cull C", "render C 2"}));
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"A", "C"}));
    // Once the queued removal has been applied, the camera's own record must agree with the list.
    EXPECT_FALSE(b.IsAddedToManager());
}

TEST_F(RenderManagerTest, ACameraDisabledDuringItsRenderFinishesIt)
{
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    Script().onRender = [&](Camera& camera) {
        if (NameOf(camera) == "A")
            camera.SetEnabled(false);
    };
    manager->RenderCameras();
    // Past culling, disabling no longer stops a camera: A's render is logged and only its list
    // entry goes, after the pass.
    EXPECT_EQ(Script().log, (Strings{"cull A", "render A 2", "cull B", "render B 2"}));
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"B"}));
    // B rendered last and stays current; applying A's queued removal does not disturb that.
    EXPECT_EQ(CurrentName(), "B");
}

TEST_F(RenderManagerTest, ACameraEnabledDuringAPassRendersFromTheNextFrame)
{
    MakeCamera("A", 0);
    Camera& late = MakeCamera("Late", 5);
    // Disabled before the pass starts, so Late is off the list when the walk begins.
    late.SetEnabled(false);
    Script().onRender = [&](Camera& camera) {
        if (NameOf(camera) == "A")
            late.SetEnabled(true);
    };
    manager->RenderCameras();
    EXPECT_EQ(Script().log, (Strings{"cull A", "render A 2"}));
    // The queued camera is listed as soon as the pass ends, though it has not been drawn yet.
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"A", "Late"}));
    Script().log.clear();
    // Without the callback, the second pass shows the plain order with Late included.
    Script().onRender = nullptr;
    manager->RenderCameras();
    EXPECT_EQ(Script().log, (Strings{"cull A", "render A 2", "cull Late", "render Late 2"}));
}

TEST_F(RenderManagerTest, AnEnableAndDisableInOnePassCancelOut)
{
    Camera& a = MakeCamera("A", 0);
    MakeCamera("B", 1);
    // The calls come from B's render, when A has already been drawn, so A gets both a queued
    // removal and a queued addition in one pass.
    Script().onRender = [&](Camera& camera) {
        if (NameOf(camera) == "B")
        {
            a.SetEnabled(false);
            a.SetEnabled(true);
        }
    };
    manager->RenderCameras();
    // Re-added after the pass: back in its depth's place.
    EXPECT_EQ(Names(manager->GetOnscreenCameras()), (Strings{"A", "B"}));
    // Both queues have to be drained together; a removal left behind could take A out although it
    // is enabled.
    EXPECT_TRUE(manager->GetCamerasToAdd().empty());
    EXPECT_TRUE(manager->GetCamerasToRemove().empty());
}

// A script destroying a camera from its callback: its ID stops resolving mid-pass. It is skipped, never
// dereferenced, the current camera reads none, and the ID leaves the lists when the pass ends.
TEST_F(RenderManagerTest, ACameraDestroyedInItsCallbackIsSkippedAndCurrentCameraReadsNone)
{
    // The same script runs against the on-screen pass and then the off-screen one, since both must
    // survive a camera vanishing.
    for (const bool offscreen : {false, true})
    {
        Camera& doomed = MakeCamera("Doomed", 0);
        Camera& after = MakeCamera("After", 1);
        if (offscreen)
        {
            doomed.SetTargetTexture(&MakeRenderTexture(8, 8));
            after.SetTargetTexture(&MakeRenderTexture(8, 8));
        }
        // Starts at -1 and becomes -2 in the callback, which proves that the destroying branch ran
        // to its end.
        int currentAfterDestroy = -1;
        Script().log.clear();
        Script().onCull = [&](Camera& camera) {
            if (NameOf(camera) == "Doomed")
            {
                DestroyGameObjectHierarchy(camera.GetGameObject());
                currentAfterDestroy = -2;
            }
        };
        Script().onRender = [&](Camera&) {};
        // Stays -1 unless After is really rendered, so a skipped render cannot pass for a valid
        // ID.
        int currentAfterCull = -1;
        auto checkCurrent = [&](Camera& camera) {
            if (NameOf(camera) == "After")
                currentAfterCull = manager->GetCurrentCameraID();
        };
        Script().onRender = checkCurrent;
        if (offscreen)
            manager->RenderOffscreenCameras();
        else
            manager->RenderCameras();
        EXPECT_EQ(currentAfterDestroy, -2);
        // Doomed has a cull entry but no render entry, and the walk still reaches After.
        EXPECT_EQ(Script().log, (Strings{"cull Doomed", "cull After", "render After 2"})) << offscreen;
        EXPECT_EQ(currentAfterCull, after.GetInstanceID());
        const auto& list = offscreen ? manager->GetOffscreenCameras() : manager->GetOnscreenCameras();
        EXPECT_EQ(Names(list), (Strings{"After"})) << offscreen;
        // Leaves both lists empty for the next round, which makes cameras with the same names.
        DestroyGameObjectHierarchy(after.GetGameObject());
        Script().onCull = nullptr;
    }
}

TEST_F(RenderManagerTest, TheLastCameraDestroyedInItsCullingLeavesNoCurrentCamera)
{
    MakeCamera("Only", 0);
    Script().onCull = [&](Camera& camera) { DestroyGameObjectHierarchy(camera.GetGameObject()); };
    manager->RenderCameras();
    // An ID of 0 means there is no current camera.
    EXPECT_EQ(manager->GetCurrentCameraID(), 0);
    EXPECT_TRUE(manager->GetOnscreenCameras().empty());
}

// RemoveCamera moves the current camera to the first on-screen camera, or none.
TEST_F(RenderManagerTest, RemovingTheCurrentCameraMovesItToTheFirstOnscreenCamera)
{
    Camera& a = MakeCamera("A", 0);
    Camera& b = MakeCamera("B", 1);
    Camera& off = MakeCamera("Off", 0);
    // An enabled off-screen camera is kept around so that the fallback would show up if it looked
    // in the wrong list.
    off.SetTargetTexture(&MakeRenderTexture(4, 4));
    manager->SetCurrentCamera(&b);
    b.SetEnabled(false);
    EXPECT_EQ(CurrentName(), "A");
    manager->SetCurrentCamera(&a);
    // A was the last on-screen camera, so nothing is left to fall back on although Off is still
    // enabled.
    a.SetEnabled(false);
    // The off-screen list is not consulted.
    EXPECT_EQ(manager->GetCurrentCameraID(), 0);
    // Removing another camera leaves the current one alone.
    b.SetEnabled(true);
    manager->SetCurrentCamera(&b);
    off.SetEnabled(false);
    EXPECT_EQ(CurrentName(), "B");
}

// A camera disabled in its culling callback of the off-screen pass is not rendered either.
TEST_F(RenderManagerTest, TheOffscreenPassCullsOnlyEnabledCamerasAndRestoresTheViewport)
{
    Camera& a = MakeCamera("A", 0);
    Camera& b = MakeCamera("B", 1);
    a.SetTargetTexture(&MakeRenderTexture(4, 4));
    b.SetTargetTexture(&MakeRenderTexture(4, 4));
    // Recognisable values to compare with after the pass, since the render callback overwrites the
    // viewport with nines.
    manager->GetCurrentViewportForWriting() = GfxRect{1, 2, 3, 4};
    Script().onCull = [&](Camera& camera) {
        if (NameOf(camera) == "A")
            camera.SetEnabled(false);
    };
    Script().onRender = [&](Camera&) { manager->GetCurrentViewportForWriting() = GfxRect{9, 9, 9, 9}; };
    manager->RenderOffscreenCameras();
    EXPECT_EQ(Script().log, (Strings{"cull A", "cull B", "render B 2"}));
    const GfxRect restored = manager->GetCurrentViewport();
    EXPECT_EQ(restored.x, 1);
    EXPECT_EQ(restored.height, 4);
    // Only the viewport is restored; the current camera stays the last one the off-screen pass
    // rendered.
    EXPECT_EQ(CurrentName(), "B");
    // The on-screen pass leaves the viewport as its cameras left it.
    MakeCamera("Screen");
    // The render callback is still installed, so Screen's render writes the nines again and this
    // time they remain.
    manager->RenderCameras();
    EXPECT_EQ(manager->GetCurrentViewport().x, 9);
}

// Around each on-screen camera the renderer scene rebuilds its occlusion data and applies its pending
// removals; the off-screen pass does neither. Stereo rendering takes the stereo branch.
TEST_F(RenderManagerTest, TheOnscreenPassBracketsEachCameraWithTheRendererScene)
{
    // A copy, so the two extra hooks do not end up in the shared scripted set.
    RenderPipelineHooks hooks = ScriptedHooks();
    hooks.rebuildOcclusionIfNeeded = &ScriptedRebuild;
    hooks.applyPendingRemovals = &ScriptedRemovals;
    SetRenderPipelineHooks(&hooks);
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    MakeCamera("Off", 0).SetTargetTexture(&MakeRenderTexture(4, 4));
    manager->RenderOffscreenCameras();
    EXPECT_EQ(Script().log, (Strings{"cull Off", "render Off 2"}));
    Script().log.clear();
    manager->RenderCameras();
    EXPECT_EQ(Script().log, (Strings{"rebuild occlusion", "cull A", "render A 2", "apply removals",
                                     "rebuild occlusion", "cull B", "render B 2", "apply removals"}));
    Script().log.clear();
    // In stereo a single entry per camera takes the place of the cull and render pair, while the
    // occlusion rebuild and the removals still surround it.
    shell.stereo = true;
    manager->RenderCameras();
    EXPECT_EQ(Script().log, (Strings{"rebuild occlusion", "stereo A 2", "apply removals", "rebuild occlusion",
                                     "stereo B 2", "apply removals"}));
    // The hooks in use belong to a local, so the shared set goes back in before that local ends.
    SetRenderPipelineHooks(&ScriptedHooks());
}

TEST_F(RenderManagerTest, AllCamerasListsOnscreenFirstAndNullsTheRest)
{
    MakeCamera("A", 0);
    // Its depth is the lowest of the three, yet it comes last below: depth sorts within a list,
    // not across the two.
    MakeCamera("Off", -3).SetTargetTexture(&MakeRenderTexture(4, 4));
    MakeCamera("B", 1);
    EXPECT_EQ(manager->GetAllCamerasCount(), 3);
    Camera* cameras[5];
    // Fills the array with a non-null address that is never dereferenced, so the null checks on
    // the spare slots can only succeed if the call wrote them.
    for (Camera*& c : cameras)
        c = reinterpret_cast<Camera*>(&cameras);
    EXPECT_EQ(manager->GetAllCameras(cameras, 5), 3);
    EXPECT_EQ(NameOf(*cameras[0]), "A");
    EXPECT_EQ(NameOf(*cameras[1]), "B");
    EXPECT_EQ(NameOf(*cameras[2]), "Off");
    EXPECT_EQ(cameras[3], nullptr);
    EXPECT_EQ(cameras[4], nullptr);
    // Too short: nothing written, the count returned for the caller's report.
    Camera* shortArray[2] = {nullptr, nullptr};
    EXPECT_EQ(manager->GetAllCameras(shortArray, 2), 3);
    EXPECT_EQ(shortArray[0], nullptr);
}

// The window size reaches on-screen cameras only.
TEST_F(RenderManagerTest, TheWindowRectangleTellsOnscreenCamerasOnly)
{
    Camera& screen = MakeCamera("Screen");
    Camera& fixed = MakeCamera("Fixed");
    Camera& off = MakeCamera("Off");
    RenderTexture& texture = MakeRenderTexture(100, 50);
    off.SetTargetTexture(&texture);
    // An aspect set by hand must outlast window changes until it is reset.
    fixed.SetAspect(3.0f);
    manager->SetWindowRect(Rectf{0, 0, 1024, 512});
    // 1024 / 512 gives 2 for the window, while Off gets its 2 from the 100 by 50 texture.
    EXPECT_FLOAT_EQ(screen.GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(fixed.GetAspect(), 3.0f);
    EXPECT_FLOAT_EQ(off.GetAspect(), 2.0f);
    // The texture is now 50 by 50 and the next window is square, so either source would give Off
    // an aspect of 1. Keeping 2 shows that it was not recalculated.
    texture.SetWidth(50);
    manager->SetWindowRect(Rectf{0, 0, 100, 100});
    EXPECT_FLOAT_EQ(screen.GetAspect(), 1.0f);
    EXPECT_FLOAT_EQ(off.GetAspect(), 2.0f); // not told
    // After the reset the aspect follows the 100 by 100 window, which gives 1 without another
    // window change.
    fixed.ResetAspect();
    EXPECT_FLOAT_EQ(fixed.GetAspect(), 1.0f);
}

// A renderable that draws nothing; the label only lets the test tell list entries apart.
class LabelledRenderable : public CameraRenderable
{
public:
    explicit LabelledRenderable(const char* name) : label(name) {}
    void RenderRenderable(const CullResults&) override {}
    std::string label;
};

TEST_F(RenderManagerTest, RenderablesKeepInsertionOrderWithinAQueue)
{
    LabelledRenderable first("first"), second("second"), halo("halo"), early("early");
    // The same object is added to queue 2501 and later to 3000, and both entries are kept. In 3000
    // it comes after halo, which was there first.
    manager->AddCameraRenderable(&first, 2501);
    manager->AddCameraRenderable(&halo, 3000);
    manager->AddCameraRenderable(&second, 2501);
    manager->AddCameraRenderable(&early, 2000);
    manager->AddCameraRenderable(&first, 3000);
    Strings order;
    // The downcast holds because this test adds nothing but LabelledRenderable objects.
    for (const auto& [queue, renderable] : manager->GetRenderables())
        order.push_back(std::to_string(queue) + " " + static_cast<LabelledRenderable*>(renderable)->label);
    EXPECT_EQ(order, (Strings{"2000 early", "2501 first", "2501 second", "3000 halo", "3000 first"}));
    // One call drops every entry of the object: five entries less two leaves three. The repeated
    // call changes nothing.
    manager->RemoveCameraRenderable(&first);
    manager->RemoveCameraRenderable(&first);
    EXPECT_EQ(manager->GetRenderables().size(), 3u);
}

// OnRenderObject: callbacks add and remove behaviours while the list is walked.
struct RenderObjectRun
{
    // Runs parallel to nodes: index i in both stands for the same camera, and that index is what
    // calls records.
    std::vector<Behaviour*> behaviours;
    std::vector<BehaviourListNode*> nodes;
    Strings calls;
    // Optional; runs after the call has been recorded and receives the behaviour's index.
    std::function<void(int)> onCall;
};
// The override is a plain function and cannot capture, so it finds the running test's data here.
// It must be set before a pass that calls it.
RenderObjectRun* s_Run = nullptr;

void RecordOnRenderObject(Behaviour& behaviour)
{
    // Finds the behaviour by address and records its index as text.
    for (size_t i = 0; i < s_Run->behaviours.size(); ++i)
        if (s_Run->behaviours[i] == &behaviour)
        {
            s_Run->calls.push_back(std::to_string(i));
            if (s_Run->onCall)
                s_Run->onCall(int(i));
        }
}

TEST_F(RenderManagerTest, OnRenderObjectCallbacksMayAddAndRemoveBehaviours)
{
    RenderObjectRun run;
    s_Run = &run;
    OverrideOnRenderObjectCallForTests(&RecordOnRenderObject);
    std::vector<Camera*> owners;
    for (int i = 0; i < 4; ++i)
    {
        // The name is built in place: the optimiser's restrict check misreads a concatenation here.
        char name[8] = {'B', char('0' + i), '\0'};
        owners.push_back(&MakeCamera(name));
        run.behaviours.push_back(owners.back());
        // The test owns the nodes; being in the manager's list does not pass on ownership, and
        // they are deleted at the end.
        run.nodes.push_back(new BehaviourListNode(owners.back()));
    }
    // The bridge's entry adds through the manager.
    ASSERT_NE(GetBridgeBehaviourServices().addRenderObjectBehaviour, nullptr);
    // Node 3 is left out on purpose so that a callback can add it during the walk.
    for (int i = 0; i < 3; ++i)
        GetBridgeBehaviourServices().addRenderObjectBehaviour(*run.nodes[size_t(i)]);
    // Call 0 unlinks node 1 before the walk gets there, so the next call is 2. That one unlinks
    // itself and adds node 3, leaving nodes 0 and 3 for the second pass.
    run.onCall = [&](int index) {
        if (index == 0)
            run.nodes[1]->RemoveFromList(); // a later one removed: not called
        if (index == 2)
        {
            run.nodes[2]->RemoveFromList(); // itself
            manager->AddOnRenderObject(*run.nodes[3]); // added: waits for the next pass
        }
    };
    manager->InvokeOnRenderObject();
    EXPECT_EQ(run.calls, (Strings{"0", "2"}));
    EXPECT_EQ(manager->GetOnRenderObjectCount(), 2);
    run.calls.clear();
    run.onCall = nullptr;
    manager->InvokeOnRenderObject();
    EXPECT_EQ(run.calls, (Strings{"0", "3"}));
    // Destroying the manager unlinks what is left.
    DestroyRenderManager();
    EXPECT_FALSE(run.nodes[0]->IsInList());
    // The bridge entry and the rendering services must go with the manager, or callers would reach
    // a destroyed object.
    EXPECT_EQ(GetBridgeBehaviourServices().addRenderObjectBehaviour, nullptr);
    EXPECT_EQ(GetRenderingServices(), nullptr);
    CreateRenderManager();
    // The old pointer died with the old manager, so it is replaced before anything uses it again.
    manager = GetRenderManager();
    // Deleted only now that the nodes are out of the destroyed manager's list, so no list is left
    // pointing at freed memory.
    for (BehaviourListNode* node : run.nodes)
        delete node;
    s_Run = nullptr;
}

// The player's services reach the passes.
TEST_F(RenderManagerTest, ThePlayerServicesRunTheUpdateAndThePasses)
{
    IRenderingServices* services = GetRenderingServices();
    ASSERT_NE(services, nullptr);
    Strings steps;
    // The hooks are lambdas without captures; they can name a static but not the local steps. The
    // static is initialised once, so its address is assigned separately on the next line.
    static Strings* s_Steps = nullptr;
    s_Steps = &steps;
    RenderPipelineHooks hooks = ScriptedHooks();
    hooks.syncParticleJobs = [] { s_Steps->push_back("sync particles"); };
    hooks.refreshChangedRenderers = [] { s_Steps->push_back("refresh renderers"); };
    hooks.rendererSceneBeginFrame = [] { s_Steps->push_back("scene begin"); };
    hooks.rendererSceneEndFrame = [] { s_Steps->push_back("scene end"); };
    SetRenderPipelineHooks(&hooks);
    MakeCamera("A");
    MakeCamera("Off").SetTargetTexture(&MakeRenderTexture(4, 4));
    services->RendererSceneBeginFrame();
    services->UpdateAllRenderers();
    services->RenderOffscreenCameras();
    services->RenderOnscreenCameras();
    services->RendererSceneEndFrame();
    // UpdateAllRenderers accounts for the two middle steps: particle jobs are synchronised before
    // the changed renderers are refreshed.
    EXPECT_EQ(steps, (Strings{"scene begin", "sync particles", "refresh renderers", "scene end"}));
    EXPECT_EQ(Script().log, (Strings{"cull Off", "render Off 2", "cull A", "render A 2"}));
    // Without hooks nothing is culled or drawn, and nothing fails.
    SetRenderPipelineHooks(nullptr);
    services->UpdateAllRenderers();
    services->RenderOffscreenCameras();
    services->RenderOnscreenCameras();
    // steps ends with this test, so the static must not go on pointing at it.
    s_Steps = nullptr;
}

// Lightmap keywords come in pairs: exactly one of each pair is on after every call.
TEST_F(RenderManagerTest, SetupLightmapsChoosesOneKeywordOfEachPair)
{
    const int on = GetShaderKeywordIndex("LIGHTMAP_ON");
    const int off = GetShaderKeywordIndex("LIGHTMAP_OFF");
    const int dirOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON");
    const int dirOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");
    // A made-up ID that no entry below uses, so finding it later proves that the black fallback
    // was bound.
    GetBuiltinTextures().black = 77;
    // The built-in texture bindings belong to the shader system.
    const bool madeSheet = Surfex::GetBuiltinTexEnv(0) == nullptr;
    // Remembered so that the end of the test destroys the sheet only if it was created here.
    if (madeSheet)
        Surfex::CreateGlobalPropertySheet();
    // Each entry holds three texture IDs, with 0 for none. Entry 0 lacks the third, entry 1 the
    // first and entry 2 the second.
    const LightmapEntry entries[] = {{11, 12, 0}, {0, 5, 6}, {21, 0, 23}};
    struct Case
    {
        int mode;
        int index;
        bool result;
        bool dir;
    };
    // Indices -1 and 3 lie outside the three entries, and index 1 has no first texture, so these
    // calls fail. Of the successful ones, only mode 2 turns on the directional keyword. The row
    // for entry 2 must stay last, because the bindings it leaves are checked after the loop.
    const Case cases[] = {{0, 0, true, false},  {2, 0, true, true},   {2, -1, false, false},
                          {2, 3, false, false}, {2, 1, false, false}, {1, 2, true, false}};
    for (const Case& c : cases)
    {
        const LightmapSet set{entries, 3, c.mode};
        EXPECT_EQ(SetupLightmaps(set, c.index, Vector4f(2, 3, 0.25f, 0.5f), true), c.result) << c.index;
        const ShaderKeywordSet keywords = GetGlobalShaderKeywords();
        // A failed call has to switch the keyword off as well, since the previous row may have
        // left it on.
        EXPECT_EQ(IsShaderKeywordEnabled(keywords, on), c.result);
        // Unequal states mean exactly one of the pair is on; both on or both off would fail.
        EXPECT_NE(IsShaderKeywordEnabled(keywords, on), IsShaderKeywordEnabled(keywords, off));
        EXPECT_EQ(IsShaderKeywordEnabled(keywords, dirOn), c.dir);
        EXPECT_NE(IsShaderKeywordEnabled(keywords, dirOn), IsShaderKeywordEnabled(keywords, dirOff));
    }
    // The last successful call bound entry 2: a missing second texture is the built-in black one.
    int index = -1;
    ASSERT_TRUE(FindBuiltinTexture("kavra_LightmapInd", index));
    ASSERT_NE(Surfex::GetBuiltinTexEnv(index), nullptr);
    EXPECT_EQ(Surfex::GetBuiltinTexEnv(index)->GetTextureID(), 77u);
    ASSERT_TRUE(FindBuiltinTexture("kavra_LightmapThird", index));
    EXPECT_EQ(Surfex::GetBuiltinTexEnv(index)->GetTextureID(), 23u);
    ASSERT_TRUE(FindBuiltinTexture("kavra_Lightmap", index));
    EXPECT_EQ(Surfex::GetBuiltinTexEnv(index)->GetTextureID(), 21u);
    ASSERT_TRUE(FindBuiltinVector("kavra_LightmapST", index));
    EXPECT_EQ(device.GetBuiltinParamValues().GetVector(index).z, 0.25f);
    ASSERT_TRUE(FindBuiltinMatrix("kavra_LightmapMatrix", index));
    // The vector's x and y land on the diagonal as scale, z and w in the last column as offset. A
    // coordinate of (0.5, 0.5) would become (2 * 0.5 + 0.25, 3 * 0.5 + 0.5) = (1.25, 2).
    const Matrix4x4f& m = device.GetBuiltinParamValues().GetMatrix(index);
    EXPECT_EQ(m(0, 0), 2.0f);
    EXPECT_EQ(m(1, 1), 3.0f);
    EXPECT_EQ(m(0, 3), 0.25f);
    EXPECT_EQ(m(1, 3), 0.5f);
    EXPECT_EQ(m(2, 2), 1.0f);
    // The scene has no lightmaps until the lightmap settings exist.
    EXPECT_FALSE(SetupLightmaps(GetSceneLightmaps(), 0, Vector4f(1, 1, 0, 0), false));
    // Puts default IDs back, so the made-up black texture does not reach later tests.
    GetBuiltinTextures() = BuiltinTextureIDs();
    if (madeSheet)
        Surfex::DestroyGlobalPropertySheet();
}
} // namespace
