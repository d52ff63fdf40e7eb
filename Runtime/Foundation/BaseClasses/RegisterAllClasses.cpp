#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/EditorExtension.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Tags/TagManager.h"

// The core module's one class list. Callbacks land in a table indexed by class ID, so the order of these
// lines has no effect; each class registers its bases first. The player library enters its own classes
// through RegisterPlayerClasses, and the modules through RegisterAllModuleClasses.
void RegisterAllClasses()
{
    RegisterClassCallbacksOf<LevelGameManager>();
    RegisterClassCallbacksOf<GlobalGameManager>();
    RegisterClassCallbacksOf<GameManager>();
    RegisterClassCallbacksOf<EditorExtension>();
    RegisterClassCallbacksOf<NamedObject>();
    RegisterGameObjectClasses();
    RegisterFrameServiceClasses();
    TagManager::AddClassCallbacks();
}
