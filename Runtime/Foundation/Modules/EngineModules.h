#pragma once

// The engine's core and its seven optional modules (navigation, animation, physics, terrain, 2D
// physics, audio, UI). Each module enters its classes into the class-callbacks table and its internal
// calls through one record of the module list; the list is filled once at start-up. Also the script
// entry points that create game objects and add components. Main thread only.

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"

class GameObject;
class IAudio;
struct ScriptingObject;

struct EngineModule
{
    ClassCallbackFunction registerClasses;
    ClassCallbackFunction registerInternalCalls;
};

constexpr int kMaxEngineModuleCount = 10;

enum EngineModuleIndex : int
{
    kNavigationModule = 0,
    kAnimationModule,
    kPhysicsModule,
    kTerrainModule,
    kPhysics2DModule,
    kAudioModule,
    kUIModule,
    kEngineModuleCount // 7
};

// Appends a copy of the record. A record beyond the list's 10 is refused with an error.
void RegisterModuleCallbacks(const EngineModule& module);
int GetEngineModuleCount();
const EngineModule& GetEngineModule(int index);
// Appends the seven engine modules in EngineModuleIndex order.
void RegisterEngineModules();
// Fills the list when empty, then runs every record's class registration in list order.
void RegisterAllModuleClasses();
// Fills the list when empty, then runs every record's internal-call registration in list order.
void RegisterModuleInternalCalls();
// The scripting bridge's main internal-call list, then the modules' (once, when the script runtime
// starts).
void RegisterAllInternalCalls();
void SetMainInternalCallRegistration(ClassCallbackFunction registerMainList);
ClassCallbackFunction GetMainInternalCallRegistration();

// The class IDs an engine module enters, in its order.
struct EngineModuleClassList
{
    const char* name;
    const int* classIDs;
    int count;
};
const EngineModuleClassList& GetEngineModuleClassList(int module);

// The modules live in later libraries; each hands the callbacks of its classes over before the engine
// registers its classes. A module's registration enters those of its listed classes that were handed
// over; classes of modules that are not in the build are skipped.
void SetModuleClassCallbacks(int classID, const ClassCallbacks& callbacks);
// Makes the audio module object that the audio module's registration installs as IAudio.
typedef IAudio* (*AudioModuleFactory)();
void SetAudioModuleFactory(AudioModuleFactory factory);
AudioModuleFactory GetAudioModuleFactory();

// Empties the module list and forgets handed-over callbacks (engine restart in tests).
void ResetEngineModules();

// Script entry points.
// An active game object named name ("New Game Object" for null) with one Transform.
GameObject* CreateNewGameObject(const char* name);
// Adds a component by engine or script class name; the component's managed wrapper, or null after
// logging the add operation's text (mode 4).
ScriptingObject* AddComponentByNameForScripting(GameObject* gameObject, const char* className);
// Adds a component by managed type: a script behaviour for script classes, else the engine class of the
// type's name. The managed wrapper, or null (logged unless the type has no scripting class).
ScriptingObject* AddComponentByTypeForScripting(GameObject* gameObject, ScriptingObject* managedType);
