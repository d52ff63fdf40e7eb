/*
 * Ties four managed classes each to a native object of their own through one template: the
 * constructor allocates it into m_Ptr and the finaliser deletes it. The macro then writes the same
 * class description for each, with that field and that pair of methods. Allocation and deletion
 * name the same memory label and must stay matched.
 */
#include "Managed/KavraEngine/EngineValueClasses.h"

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace kavraengine
{
namespace
{
using vantor::Method;

// One constructor and finaliser pair per class: Managed is the managed wrapper, Native its native type.
template <class Managed, class Native> struct NativeOwner
{
    static void Construct(Managed* self, const Method*)
    {
        // A wrapper that already has a native object keeps it, so a repeated constructor call does
        // not replace and leak it.
        if (self->m_Ptr == nullptr)
            self->m_Ptr = KAVRA_NEW(Native, kMemScriptingNativeRuntime)();
    }
    static void Finalize(Managed* self, const Method*)
    {
        Native* native = static_cast<Native*>(self->m_Ptr);
        // Cleared before the delete, so the wrapper never holds a freed pointer.
        self->m_Ptr = nullptr;
        KAVRA_DELETE(native, kMemScriptingNativeRuntime);
    }
};

using CurveOwner = NativeOwner<AnimationCurve, ::AnimationCurve>;
using GradientOwner = NativeOwner<Gradient, ::Gradient>;
using RectOffsetOwner = NativeOwner<RectOffset, ::RectOffset>;
using GUIStyleOwner = NativeOwner<GUIStyle, ::GUIStyle>;
} // namespace

// Native pointer, constructor and finaliser; nothing else is part of these classes yet.
#define NATIVE_OWNER_CLASS(T, OWNER, FLAGS)                                                                  \
    VANTOR_CLASS_BEGIN(T, "KavraEngine", #T, vantor::Object, vantor::kTypePublic | (FLAGS))                  \
    VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)                                                               \
    VANTOR_METHOD(".ctor", &OWNER::Construct)                                                                \
    VANTOR_VIRTUAL_METHOD("Finalize", &OWNER::Finalize)                                                      \
    VANTOR_CLASS_END()

// GUIStyle passes 0 instead of the sealed flag, so it alone stays open to derived classes.
NATIVE_OWNER_CLASS(AnimationCurve, CurveOwner, vantor::kTypeSealed)
NATIVE_OWNER_CLASS(Gradient, GradientOwner, vantor::kTypeSealed)
NATIVE_OWNER_CLASS(RectOffset, RectOffsetOwner, vantor::kTypeSealed)
NATIVE_OWNER_CLASS(GUIStyle, GUIStyleOwner, 0)
#undef NATIVE_OWNER_CLASS
} // namespace kavraengine
