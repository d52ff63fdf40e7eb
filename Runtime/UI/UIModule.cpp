#include "Runtime/UI/UIModule.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/UI/RectTransform.h"

void RegisterUIModule()
{
    SetModuleClassCallbacks(UI::RectTransform::kClassID, ClassCallbacks{&UI::RectTransform::RegisterClass,
                                                                        &UI::RectTransform::InitializeClass,
                                                                        nullptr, nullptr});
}
