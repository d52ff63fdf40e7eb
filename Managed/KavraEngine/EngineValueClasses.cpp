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
        if (self->m_Ptr == nullptr)
            self->m_Ptr = KAVRA_NEW(Native, kMemScriptingNativeRuntime)();
    }
    static void Finalize(Managed* self, const Method*)
    {
        Native* native = static_cast<Native*>(self->m_Ptr);
        self->m_Ptr = nullptr;
        KAVRA_DELETE(native, kMemScriptingNativeRuntime);
    }
};

using CurveOwner = NativeOwner<AnimationCurve, ::AnimationCurve>;
using GradientOwner = NativeOwner<Gradient, ::Gradient>;
using RectOffsetOwner = NativeOwner<RectOffset, ::RectOffset>;
using GUIStyleOwner = NativeOwner<GUIStyle, ::GUIStyle>;
} // namespace

VANTOR_CLASS_BEGIN(AnimationCurve, "KavraEngine", "AnimationCurve", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CurveOwner::Construct)
VANTOR_VIRTUAL_METHOD("Finalize", &CurveOwner::Finalize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Gradient, "KavraEngine", "Gradient", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GradientOwner::Construct)
VANTOR_VIRTUAL_METHOD("Finalize", &GradientOwner::Finalize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RectOffset, "KavraEngine", "RectOffset", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RectOffsetOwner::Construct)
VANTOR_VIRTUAL_METHOD("Finalize", &RectOffsetOwner::Finalize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUIStyle, "KavraEngine", "GUIStyle", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GUIStyleOwner::Construct)
VANTOR_VIRTUAL_METHOD("Finalize", &GUIStyleOwner::Finalize)
VANTOR_CLASS_END()
} // namespace kavraengine
