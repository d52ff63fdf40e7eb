/*
 * Registers AsyncOperation and the three request classes that derive from it. Construction does
 * nothing here, and the finaliser hands the object back to the engine. The subclasses register no
 * finaliser of their own, so they depend on inheriting the one of AsyncOperation.
 */
#include "Managed/KavraEngine/Behaviours/AsyncOperation.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
namespace
{
using vantor::Method;

// Shared by all four classes, which works because the requests derive from AsyncOperation. It
// leaves m_Ptr and the request fields untouched.
void AsyncOperation_ctor(AsyncOperation*, const Method*) {}

// Passes the managed object itself, not m_Ptr, to the native side.
void AsyncOperation_Finalize(AsyncOperation* self, const Method*)
{
    // A raised exception leaves through the runtime's finaliser call, which logs it.
    icall::Get_AsyncOperation_InternalDestroy()(self);
}
} // namespace

// Finalize is entered as a virtual method so that it overrides the one of System.Object.
VANTOR_CLASS_BEGIN(AsyncOperation, "KavraEngine", "AsyncOperation", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &AsyncOperation_ctor)
VANTOR_VIRTUAL_METHOD("Finalize", &AsyncOperation_Finalize)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AssetBundleCreateRequest, "KavraEngine", "AssetBundleCreateRequest", AsyncOperation,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &AsyncOperation_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AssetBundleRequest, "KavraEngine", "AssetBundleRequest", AsyncOperation,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_AssetBundle, vantor::kFieldPrivate)
VANTOR_FIELD(m_Path, vantor::kFieldPrivate)
VANTOR_FIELD(m_Type, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &AsyncOperation_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ResourceRequest, "KavraEngine", "ResourceRequest", AsyncOperation,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Path, vantor::kFieldPrivate)
VANTOR_FIELD(m_Type, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &AsyncOperation_ctor)
VANTOR_CLASS_END()
} // namespace kavraengine
