#pragma once

// LODGroup (class 205): the levels of detail of one object, each with the renderers that make it up and
// the screen-relative height down to which it is drawn. An enabled, active group keeps a record in the
// LOD group manager; it writes its record index and each renderer's LOD bits into the renderer scene.

#include <cstdint>

#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;
    static const char* GetTypeString() { return "LODRenderer"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    DynamicArray<LODRenderer> renderers{kMemDynamicArray};
    static const char* GetTypeString() { return "LOD"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LODGroup : public Component
{
    DECLARE_OBJECT_CLASS(LODGroup, Component)

    LODGroup(MemoryLabel label, ObjectCreateMode mode);
    ~LODGroup() override;

    // Initialise: the transform-changed handler and the LOD group manager; clean-up: the manager.
    static void InitializeClass();
    static void CleanupClass();

    // Reference point (0, 0, 0), size 1, transition height 0, no LODs.
    void Reset() override;
    // Three LODs at 0.6, 0.3 and 0.1 with no renderers.
    void ApplyDefaultsOnCreate() override;
    // More than 8 LODs are cut to 8.
    void CheckConsistency() override;
    // Unregisters, then registers again when the game object is active in the hierarchy.
    void OnAfterLoad(int mode) override;
    void Deactivate(int operation) override;

    // Stored form after Component's: "m_LocalReferencePoint", "m_Size", "m_ScreenRelativeTransitionHeight",
    // "m_LODs", "m_Enabled".
    DECLARE_OBJECT_SERIALIZE()

    void OnTransformChanged(int changeMask);
    // The renderer's destructor: the renderer leaves the cached list (the last entry takes its place).
    void RemoveFromCachedRenderers(Renderer* renderer);
    // index = the record index; mask = bit i for every LOD i that lists the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int32_t& index, uint32_t& mask) const;
    // The manager's move of this group to another record index; its renderers in the scene follow.
    void SetLODGroupIndex(int index);

    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    DynamicArray<LOD>& GetLODs() { return m_LODs; }
    const DynamicArray<LOD>& GetLODs() const { return m_LODs; }
    int GetLODCount() const { return int(m_LODs.size()); }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    const DynamicArray<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    // Re-registration after the LODs, size or enabled flag were changed from code.
    void RegisterWithManager();
    void UnregisterFromManager();

private:
    void RegisterCachedRenderers();
    void ClearCachedRenderers();
    Vector3f WorldReferencePoint() const;
    float WorldSize() const;

    Vector3f m_LocalReferencePoint{0.0f, 0.0f, 0.0f};
    float m_Size = 0.0f;
    DynamicArray<LOD> m_LODs{kMemDynamicArray};
    int32_t m_LODGroupIndex = -1;
    bool m_Enabled = true;
    float m_ScreenRelativeTransitionHeight = 0.0f;
    DynamicArray<Renderer*> m_CachedRenderers{kMemDynamicArray};
};
