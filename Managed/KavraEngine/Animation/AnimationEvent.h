#pragma once

// KavraEngine.AnimationEvent: the managed face of one animation event record. The first field holds the
// native record; the second says whether this object made it ("Create") and frees it ("Destroy"), or
// borrows a clip's record for the length of one delivery, after which the engine clears the pointer.

#include <cstdint>

#include "Managed/KavraEngine/Objects/Component.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct AnimationState;

struct AnimationEvent : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnimationEvent);
    void* m_Ptr;
    int32_t m_OwnsNative;

    // new AnimationEvent(): a record of its own (owner flag 1).
    static AnimationEvent* New();
    // The constructor's own step after the base constructor.
    void Construct();
    // The finaliser: Destroy when this object owns its record, then the base finaliser (also when Destroy
    // raised, which is raised again).
    void Finalize();

    // Every accessor raises System.NullReferenceException "Animation Event is out of scope" when the
    // record is gone. data and stringParameter are one text.
    vantor::ManagedString* get_data();
    void set_data(vantor::ManagedString* value);
    vantor::ManagedString* get_stringParameter();
    void set_stringParameter(vantor::ManagedString* value);
    float get_floatParameter();
    void set_floatParameter(float value);
    int32_t get_intParameter();
    void set_intParameter(int32_t value);
    kavraengine::Object* get_objectReferenceParameter();
    void set_objectReferenceParameter(kavraengine::Object* value);
    vantor::ManagedString* get_functionName();
    void set_functionName(vantor::ManagedString* value);
    float get_time();
    void set_time(float value);
    SendMessageOptions get_messageOptions();
    void set_messageOptions(SendMessageOptions value);
    // The state that fired the event while it is delivered, else null.
    AnimationState* get_animationState();
};
} // namespace kavraengine
