// The callbacks of KavraEngine.Transform: the hierarchy.

#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

// Tagged parent and child references resolve on first use and are written back as addresses.
ScriptingObjectPtr Transform_get_parent(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Transform>(self)->GetParent());
}

int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(WrapperToNativeObjectOrThrow<Transform>(self)->GetChildrenCount());
}

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform* transform = WrapperToNativeObjectOrThrow<Transform>(self);
    if (index < 0 || static_cast<size_t>(index) >= transform->GetChildrenCount())
        ScriptingRaiseKavraException("Transform child out of bounds");
    return ScriptingWrapperForObject(transform->GetChildPtr(static_cast<size_t>(index)));
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TransformBindings.def"
#undef KAVRA_BINDING
