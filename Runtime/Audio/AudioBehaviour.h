#pragma once

// AudioBehaviour: the abstract base of the audio components (source, listener, filters), a Behaviour
// without stored fields of its own.

#include "Runtime/Foundation/Behaviour/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)

    AudioBehaviour(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}
    ~AudioBehaviour() override = default;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
