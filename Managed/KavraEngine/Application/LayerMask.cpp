/*
 * Maps layer numbers to names and back through engine calls, and folds a list of names into one
 * 32-bit mask. MaskFromNames rests on NameToLayer and makes one engine call per array element. The
 * wrappers after it adapt the members to the signature the runtime calls, with an ignored first
 * argument for static methods, and the class table binds them to their managed names.
 */
#include "Managed/KavraEngine/Application/LayerMask.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

vantor::ManagedString* LayerMask::LayerToName(int32_t layer)
{
    return icall::Get_LayerMask_LayerToName()(layer);
}

int32_t LayerMask::NameToLayer(ManagedString* layerName)
{
    return icall::Get_LayerMask_NameToLayer()(layerName);
}

int32_t LayerMask::MaskFromNames(vantor::ManagedArray* layerNames)
{
    // Must come before the length is read, since everything below relies on a real array. An empty
    // array is fine and gives 0.
    if (layerNames == nullptr)
        vantor::RaiseNullReference();
    // Unsigned, so that layer 31 can be shifted into the top bit; the returned int32_t is then
    // negative.
    uint32_t mask = 0;
    const uint32_t count = vantor::ArrayGetLength(layerNames);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t layer =
            NameToLayer(static_cast<ManagedString*>(vantor::ArrayGetReference(layerNames, int32_t(i))));
        // Without this test an unknown name would set a real bit, because -1 & 31 is 31. Names on
        // layers 0 and 5 give 1 | 32 = 33, and a repeated name changes nothing.
        if (layer != -1)
            mask |= 1u << (uint32_t(layer) & 31u);
    }
    return int32_t(mask);
}

namespace
{
int32_t LayerMask_get_value(LayerMask* self, const Method*)
{
    return self->GetValue();
}
void LayerMask_set_value(LayerMask* self, int32_t value, const Method*)
{
    self->SetValue(value);
}
int32_t LayerMask_op_Implicit_ToInt(void*, LayerMask mask, const Method*)
{
    return LayerMask::ToInt(mask);
}
LayerMask LayerMask_op_Implicit_FromInt(void*, int32_t value, const Method*)
{
    return LayerMask::FromInt(value);
}
ManagedString* LayerMask_LayerToName(void*, int32_t layer, const Method*)
{
    return LayerMask::LayerToName(layer);
}
int32_t LayerMask_NameToLayer(void*, ManagedString* layerName, const Method*)
{
    return LayerMask::NameToLayer(layerName);
}
int32_t LayerMask_MaskFromNames(void*, vantor::ManagedArray* layerNames, const Method*)
{
    return LayerMask::MaskFromNames(layerNames);
}
} // namespace

VANTOR_CLASS_BEGIN(LayerMask, "KavraEngine", "LayerMask", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(m_Mask, vantor::kFieldPrivate)
VANTOR_METHOD("get_value", &LayerMask_get_value)
VANTOR_METHOD("set_value", &LayerMask_set_value)
VANTOR_STATIC_METHOD("op_Implicit", &LayerMask_op_Implicit_ToInt)
VANTOR_STATIC_METHOD("op_Implicit", &LayerMask_op_Implicit_FromInt)
VANTOR_STATIC_METHOD("LayerToName", &LayerMask_LayerToName)
VANTOR_STATIC_METHOD("NameToLayer", &LayerMask_NameToLayer)
VANTOR_STATIC_METHOD("MaskFromNames", &LayerMask_MaskFromNames)
VANTOR_CLASS_END()
} // namespace kavraengine
