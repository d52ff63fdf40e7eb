#pragma once

// What the render manager's passes and per-frame update call in the parts of the rendering pipeline that
// come after it: one camera's culling and render (with its stereo form), the renderer scene's steps
// between cameras and around the frame, the particle systems' pending jobs and the refresh of renderers
// whose transform or bounds changed. An empty entry is a step that does nothing yet: cameras are not
// culled or drawn, the renderer scene has nothing to rebuild. Installed on the main thread; not owned.

class Camera;
struct CullResults;

struct RenderPipelineHooks
{
    // Camera frame: culls the camera into the results (scripts get "OnPreCull" first).
    void (*cullCamera)(Camera& camera, CullResults& results);
    // Camera frame: renders the culled camera with the render flags.
    void (*renderCamera)(Camera& camera, CullResults& results, int renderFlags);
    // Camera frame: the stereo render (both eyes, culling included).
    void (*renderCameraStereo)(Camera& camera, int renderFlags);

    // Renderer scene: rebuild the occlusion data when that is pending; apply the removals deferred while
    // a camera rendered; the start-of-frame and end-of-frame steps of the player loop.
    void (*rebuildOcclusionIfNeeded)();
    void (*applyPendingRemovals)();
    void (*rendererSceneBeginFrame)();
    void (*rendererSceneEndFrame)();

    // Particle systems: wait for the pending update jobs.
    void (*syncParticleJobs)();
    // Renderers: take every renderer off the queue of changed transforms and bounds and refresh its
    // registration in the renderer scene.
    void (*refreshChangedRenderers)();
};

// Null uninstalls. The table is not copied.
void SetRenderPipelineHooks(const RenderPipelineHooks* hooks);
// Never null: an empty table while none is installed.
const RenderPipelineHooks& GetRenderPipelineHooks();
