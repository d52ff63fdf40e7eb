#pragma once

// OcclusionArea (class 192): a box of the scene that the occlusion bake used; at run time only stored.

#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class OcclusionArea : public Component
{
    DECLARE_OBJECT_CLASS(OcclusionArea, Component)

    OcclusionArea(MemoryLabel label, ObjectCreateMode mode);
    ~OcclusionArea() override;

    // Size (1, 1, 1), centre (0, 0, 0), view volume.
    void Reset() override;

    // Stored form after Component's, type version 2: "m_Size", "m_Center", "m_IsViewVolume" (aligned).
    DECLARE_OBJECT_SERIALIZE()

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool GetIsViewVolume() const { return m_IsViewVolume; }
    void SetIsViewVolume(bool value) { m_IsViewVolume = value; }

private:
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    bool m_IsViewVolume = true;
};
