#pragma once

// The operation behind a script's request to make an asset bundle: the bundle it made (by instance ID, 0
// until there is one) and whether the bundle's compatibility with this player is checked when it is read.

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Player/Async/AsyncOperation.h"

class AssetBundle;

class AssetBundleCreateOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

    void SetAssetBundle(int instanceID) { m_AssetBundle = instanceID; }
    // The bundle, loading it when needed; null when there is none (any more).
    AssetBundle* GetAssetBundle() const;

    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }

private:
    int m_AssetBundle = 0;
    bool m_CompatibilityChecks = true;
};
