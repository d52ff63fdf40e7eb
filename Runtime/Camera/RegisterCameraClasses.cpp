#include "Runtime/Camera/RegisterCameraClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"

void RegisterCameraClasses()
{
    // The render manager lives from this class's initialise callback to its clean-up callback. It is not
    // in the build yet: its create and destroy functions take the two empty slots, and until then the
    // class starts and stops nothing.
    RegisterClassCallbacks(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass,
                           /*initialize: CreateRenderManager*/ nullptr, nullptr,
                           /*cleanup: DestroyRenderManager*/ nullptr);
    RegisterClassCallbacks(Light::kClassID, &Light::RegisterClass, nullptr, nullptr, nullptr);
}
