#pragma once

// The 3D physics module's life: the kit SDK with the module's allocator and error stream, the main scene
// (re-made by the manager's rebuild) and the holding scene (never simulated; it keeps the actors of
// inactive bodies), the IPhysics and IRaycast services and the player-loop hooks. It lives from the class
// initialisation of PhysicsManager to its class clean-up. When the SDK cannot be made ("Couldn't load
// physics") everything here stays null and every physics operation does nothing. Main thread only.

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
void ReleasePhysicsScene();

// Tests: the next module start makes the kit SDK in its recording mode (every call recorded as a line).
void SetPhysicsKitRecordingForTests(bool recording);

// Null without a kit.
PhysicsKit::Sdk* GetPhysicsSDK();
PhysicsKit::Scene* GetPhysicsScene();
PhysicsKit::Scene* GetHoldingScene();
