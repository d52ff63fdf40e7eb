#pragma once

// OcclusionPortal (class 41): a box of the scene that can be open or closed (a door). When the renderer
// scene builds its occlusion state it gives every portal its data lists the index of its gate; the
// portal's open state then becomes that gate's state, so a closed portal hides what lies behind it.

#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class OcclusionPortal : public Component
{
    DECLARE_OBJECT_CLASS(OcclusionPortal, Component)

    // Open, centre (0, 0, 0), size (1, 1, 1), no gate index.
    OcclusionPortal(MemoryLabel label, ObjectCreateMode mode);
    ~OcclusionPortal() override;

    // Component's step, then a portal with a gate index pushes its state to the renderer scene.
    void OnAfterLoad(int mode) override;
    // A portal with a gate index opens its gate.
    void Deactivate(int operation) override;

    // Stored form after Component's: "m_Open" (aligned after it), "m_Center", "m_Size"; no type version.
    DECLARE_OBJECT_SERIALIZE()

    // True without a game object or when the game object is not active in the hierarchy; else "m_Open".
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    // Stores the flag and, with a gate index, sets the gate.
    void SetOpen(bool open);
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }

    // The gate index the renderer scene's occlusion rebuild gave this portal; -1 for none.
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

private:
    bool m_Open = true;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    int m_PortalIndex = -1;
};
