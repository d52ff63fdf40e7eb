// The callbacks of KavraEngine.AssetBundle and KavraEngine.AssetBundleCreateRequest.

#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/AssetBundle/AssetBundleCreateOperation.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Shared by both request callbacks. The reference it returns is to the tracked record, not to a
// copy.
AssetBundleCreateOperation& CreateOperationOrThrow(ScriptingObjectPtr self)
{
    // Both checks rely on the raise not returning, since the code after them uses the pointer
    // without a further test.
    if (self == nullptr)
        ScriptingRaiseNullReferenceException(self);
    // Goes through the AsyncOperation base first, so that the second cast can adjust the address
    // if base and derived differ. That downcast is unchecked: self must be a request whose record
    // really is an AssetBundleCreateOperation.
    auto* operation = static_cast<AsyncOperation*>(ScriptingObjectGetTrackedRecord(self));
    if (operation == nullptr)
        ScriptingRaiseNullReferenceException(self);
    return *static_cast<AssetBundleCreateOperation*>(operation);
}
} // namespace

ScriptingObjectPtr AssetBundle_Load(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    // Runs before the bundle is resolved, so a null type is dealt with ahead of a null or
    // destroyed self.
    ScriptingCheckNotNull(type);
    AssetBundle* bundle = WrapperToNativeObjectOrThrow<AssetBundle>(self);
    ScriptStringArg text(name);
    return ScriptingWrapperForObject(
        bundle->Load(text.CStr(), ToScripting(ScriptingClassFromSystemType(type))));
}

ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(CreateOperationOrThrow(self).GetAssetBundle());
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    CreateOperationOrThrow(self).DisableCompatibilityChecks();
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/AssetBundleBindings.def"
#undef KAVRA_BINDING
