#pragma once

// The one place where the engine finds its manager objects: 22 slots, each naming a manager class and
// holding the live manager of that class. Slots 0-16 hold the project-wide (global) managers, 17-21
// the per-scene (level) managers. Main thread only.

#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

class Object;
class IAwakeQueue;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kScriptManager,
        kGraphicsSettings,
        kTimeManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshLayers,
        kPhysics2DSettings,
        kGlobalManagerCount, // 17
        kSceneSettings = kGlobalManagerCount,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kNavMeshSettings,
        kManagerCount // 22
    };

    Object* m_Managers[kManagerCount];
    // -1 when the slot's class is not registered in this build.
    int m_ManagerClassIDs[kManagerCount];

    // Looks every slot's class name up in the class registry.
    void InitializeClassIDs();
    // Registry name of a slot's class ("PlayerSettings" ...).
    static const char* GetSlotClassName(int slot);
};

ManagerContext& GetManagerContext();
// slot must be 0..21.
Object& GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
bool IsManagerInContext(int slot);

// Fills the class IDs once the class registry is complete.
void InitializeManagerContext();

// Loads PlayerSettings, InputManager, BuildSettings, GraphicsSettings and QualitySettings from the file
// (in that order) before graphics exist. Empty on success, else the error text.
EngineString PreloadGlobalManagers(const char* path);
// Fills every global slot, loading from the file or creating from code, checks them and reserves the
// low instance IDs. Empty on success, else the error text.
EngineString PlayerLoadGlobalManagers(const char* path);
// Re-fills every slot from the loaded objects: " Missing <class>" and " Too many instances of <class>"
// pieces for global slots, in slot order.
EngineString CheckGlobalManagers();
// After a scene's objects were read: awakes the queue's managers (mode 3), then re-fills every slot from
// the loaded objects of the slot's exact class, creating absent ones from code.
void ResetManagerContextFromLoaded(IAwakeQueue& awakeQueue);
// Instance IDs of the slots' level managers, in slot order.
void CollectLevelGameManagerIDs(DynamicArray<int>& ids);
// Destroys the level managers at once; each clears its own slot.
void DestroyLevelGameManagers();

// Creates a manager with a fresh run-time ID (label BaseObject, registered), resets it, runs its
// after-load step (mode 0) and names it after its class. Null for an unregistered or abstract class.
Object* CreateManagerFromCode(int classID);

// Always true in the player.
bool IsInPlayMode();

// The core module's class list (object-model bases, game objects, components and transforms, behaviours,
// delayed calls, tags), entered into the class-callbacks table. The player library's classes come from
// RegisterPlayerClasses, the modules' from RegisterAllModuleClasses.
void RegisterAllClasses();
