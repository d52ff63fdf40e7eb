#pragma once

// AudioListener: the ear. Its position, velocity and orientation go to the kit as listener 0 in the pass
// of its velocity update mode, and the filters on its game object (built-in and script filters, in
// component order) process the "FX_IgnoreVol" branch, everything that does not bypass listener effects.
// Registered with the manager while enabled; the last one enabled is the active listener. Main thread only.

#include "Platform/AudioKit/AudioKit.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)

    AudioListener(MemoryLabel label, ObjectCreateMode mode) : AudioBehaviour(label, mode) {}
    // Leaves the manager's list.
    ~AudioListener() override;

    // Registers the "OnDidAddComponent" handler (ApplyFilters).
    static void InitializeClass();

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // DoUpdate in the pass of the cached velocity update mode (2 per frame, 1 per fixed step).
    void Update() override;
    void FixedUpdate() override;

    // Position, velocity from the displacement over the frame time, forward and up to the kit.
    void DoUpdate();
    // Every filter unit of the game object (made when missing) moved onto "FX_IgnoreVol", in component
    // order; kit failures logged with the kit text.
    void ApplyFilters();
    // Releases the units of the built-in filters on the game object (the manager's close).
    void ReleaseFilterDSPs();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode();
    AudioListNode<Behaviour>& GetListenerNode() { return m_ListenerNode; }

protected:
    // Enable hook: last position, the manager's list, ApplyFilters. Disable hook: out of the list.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_LastPosition;
    int m_VelocityUpdateMode = 0;
    AudioListNode<Behaviour> m_ListenerNode{this};
};
