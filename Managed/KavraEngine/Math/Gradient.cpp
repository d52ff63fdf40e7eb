#include "Managed/KavraEngine/Math/Gradient.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

Gradient* Gradient::New()
{
    Ref<Gradient> gradient = vantor::New<Gradient>();
    gradient->Construct();
    return gradient.Get();
}

void Gradient::Construct()
{
    icall::Get_Gradient_Init()(this);
}

void Gradient::Finalize()
{
    FinalizeThenBase(this, [this] { icall::Get_Gradient_Cleanup()(this); });
}

namespace
{
void Gradient_ctor(Gradient* self, const Method*)
{
    Ref<Gradient>(self)->Construct();
}
void Gradient_Finalize(Gradient* self, const Method*)
{
    Ref<Gradient>(self)->Finalize();
}
} // namespace

VANTOR_CLASS_BEGIN(Gradient, "KavraEngine", "Gradient", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Gradient_ctor)
VANTOR_VIRTUAL_METHOD("Finalize", &Gradient_Finalize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GradientColorKey, "KavraEngine", "GradientColorKey", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_FIELD(time, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GradientAlphaKey, "KavraEngine", "GradientAlphaKey", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(alpha, vantor::kFieldPublic)
VANTOR_FIELD(time, vantor::kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine
