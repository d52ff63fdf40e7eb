#include "Runtime/Player/AssetBundle/AssetBundleCreateOperation.h"

#include "Runtime/Player/AssetBundle/AssetBundle.h"

AssetBundle* AssetBundleCreateOperation::GetAssetBundle() const
{
    return ObjectDynamicCast<AssetBundle>(PPtr<Object>::FromInstanceID(m_AssetBundle).Get());
}
