#pragma once

// The 3D physics module's life: the kit SDK with the module's allocator and error stream, the main scene
// (re-made by the manager's rebuild) and the holding scene (never simulated; it keeps the actors of
// inactive bodies), the IPhysics and IRaycast services and the player-loop hooks. It lives from the class
// initialisation of PhysicsManager to its class clean-up. When the SDK cannot be made ("Couldn't load
// physics") everything here stays null and every physics operation does nothing. Main thread only.

#include <vector>

namespace PhysicsKit
{
class Sdk;
class Scene;
} // namespace PhysicsKit

// Hands the callbacks of the module's classes to the engine's module list; call before the engine
// registers its classes.
void RegisterPhysicsModule();

void InitializePhysicsModule();
void CleanupPhysicsModule();
// The main scene (and the holding scene the first time).
void CreatePhysicsScene();
// Releases the main scene with the report objects installed in it (the holding scene stays).
// toBeMadeAnew: a CreatePhysicsScene follows at once and takes over the released scene's collision pools.
void ReleasePhysicsScene(bool toBeMadeAnew = false);

// Tests: the next module start makes the kit SDK in its recording mode (every call recorded as a line).
void SetPhysicsKitRecordingForTests(bool recording);

// Null without a kit.
PhysicsKit::Sdk* GetPhysicsSDK();
PhysicsKit::Scene* GetPhysicsScene();
PhysicsKit::Scene* GetHoldingScene();

// The cloth scene pool: kit scenes that hold only skinned cloth, stepped once per rendered frame on the
// job scheduler (PhysicsManager::BeforeRender). Sized by CreatePhysicsScene from the processor count; an
// entry is null until a cloth needs it.
int ClothScenePoolSize(int processorCount);
std::vector<PhysicsKit::Scene*>& GetClothScenes();
// The scene a new cloth goes to: the first entry without cloth (made with the main scene's description
// when null), else the one whose cloths have the fewest particles (the earlier on ties). Null without a
// kit or an empty pool.
PhysicsKit::Scene* PickClothScene();
// Releases the pool's scenes (their entries become null). keepScenesWithCloth leaves the scenes that still
// hold a cloth in place; otherwise the cloths' owners release their kit cloths first.
void ReleaseClothScenes(bool keepScenesWithCloth);
