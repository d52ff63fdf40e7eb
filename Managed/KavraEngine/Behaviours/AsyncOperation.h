#pragma once

// KavraEngine.AsyncOperation: the handle of a native asynchronous operation (level, resource or bundle
// load), yielded by coroutines to resume once it is done. It holds one reference of the operation through
// its first field; the finaliser drops it. The engine recognises it and every subclass by class.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct AsyncOperation : vantor::Object
{
    VANTOR_DECLARE_CLASS(AsyncOperation);
    void* m_Ptr;
};

// The creation of an asset bundle from memory.
struct AssetBundleCreateRequest : AsyncOperation
{
    VANTOR_DECLARE_CLASS(AssetBundleCreateRequest);
};

// An asynchronous load from an asset bundle: the bundle (a KavraEngine.AssetBundle), the path and the type
// asked for.
struct AssetBundleRequest : AsyncOperation
{
    VANTOR_DECLARE_CLASS(AssetBundleRequest);
    vantor::Ref<vantor::Object> m_AssetBundle;
    vantor::Ref<vantor::ManagedString> m_Path;
    vantor::Ref<vantor::SystemType> m_Type;
};

// An asynchronous load from the resources: the path and the type asked for.
struct ResourceRequest : AsyncOperation
{
    VANTOR_DECLARE_CLASS(ResourceRequest);
    vantor::Ref<vantor::ManagedString> m_Path;
    vantor::Ref<vantor::SystemType> m_Type;
};
} // namespace kavraengine
