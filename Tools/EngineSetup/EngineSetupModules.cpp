/*
 * Calls the four modules' own registration functions first and RegisterAllModuleClasses last, so
 * that it runs with every one of them handed over.
 */
#include "Tools/EngineSetup/EngineSetupModules.h"

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/UI/UIModule.h"

namespace enginesetup
{
void RegisterEveryModule()
{
    RegisterPhysics2DModule();
    RegisterPhysicsModule();
    RegisterAudioModule();
    RegisterUIModule();
    RegisterAllModuleClasses();
}
} // namespace enginesetup
