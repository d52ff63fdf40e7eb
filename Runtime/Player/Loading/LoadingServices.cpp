/*
 * Connects the player's start-up, frame and shutdown to the loaded-level state, the preload
 * manager and the built-in resource registry. One static object without fields of its own forwards
 * the calls, so their effects live in the functions it calls. The per-frame step creates the
 * preload manager when there is none yet, whereas stopping or deleting it works on an existing
 * one.
 */
#include "Runtime/Player/Loading/LoadingServices.h"

#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"

namespace
{
class PlayerLoadingServices : public ILoadingServices
{
public:
    void ResetLoadedLevelState(int levelIndex) override { GetLoadedLevelState().Reset(levelIndex); }
    AsyncOperation* PreloadLevel(const char* levelPath, const char* sharedAssetsPath, int levelIndex,
                                 int loadMode, bool mustCompleteNextFrame) override
    {
        return PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, levelIndex, loadMode,
                                                mustCompleteNextFrame);
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void WaitForAllAsyncOperationsToComplete() override { ::WaitForAllAsyncOperationsToComplete(); }
    void UpdatePreloading() override { GetPreloadManager().UpdatePreloading(); }
    void StopPreloadManager() override
    {
        // Uses the pointer form because GetPreloadManager would create a manager just to stop it.
        if (PreloadManager* manager = GetPreloadManagerPtr())
            manager->Stop();
    }
    void DeletePreloadManager() override { ::DeletePreloadManager(); }
    // The built-in resources belong to the resource manager, which fills these two.
    void InitializeBuiltinResources() override { GetBuiltinResourceRegistry().InitBuiltinResources(); }
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        return GetBuiltinResourceRegistry().GetResource(classID, name);
    }
};

PlayerLoadingServices s_PlayerLoadingServices;
} // namespace

ILoadingServices& GetPlayerLoadingServices()
{
    return s_PlayerLoadingServices;
}
