#include "Managed/KavraEngine/Math/MathConventions.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine::math
{
bool BoxedFloatsEqual(const float* self, uint32_t count, const vantor::Class* klass, vantor::Object* other)
{
    if (other == nullptr || other->klass != klass)
        return false;
    const float* boxed = static_cast<const float*>(vantor::Unbox(other, klass));
    for (uint32_t i = 0; i < count; ++i)
        if (!FloatEqualsForObject(self[i], boxed[i]))
            return false;
    return true;
}

void RaiseIndexError(const char* message)
{
    vantor::RaiseIndexOutOfRangeException("%s", message);
}

vantor::ManagedString* FormatObjects(const char* formatText, vantor::Object* const* values, int32_t count)
{
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> args(
        vantor::ArrayOf<vantor::Ref<vantor::Object>>::New(count));
    for (int32_t i = 0; i < count; ++i)
        (*args)[i] = values[i];
    return vantor::StringFormat(formatText, args.ptr);
}

vantor::ManagedString* FormatFloats(const char* formatText, const float* values, int32_t count)
{
    vantor::Object* boxed[16];
    for (int32_t i = 0; i < count; ++i)
        boxed[i] = vantor::Box(values[i]);
    return FormatObjects(formatText, boxed, count);
}

vantor::ManagedString* FormatFloatsWith(const char* formatText, const vantor::ManagedString* numberFormat,
                                        const float* values, int32_t count)
{
    char format[64];
    vantor::StringToUtf8(numberFormat, format, sizeof(format));
    vantor::Object* texts[16];
    for (int32_t i = 0; i < count; ++i)
        texts[i] = vantor::FormatSingle(values[i], format);
    return FormatObjects(formatText, texts, count);
}
} // namespace kavraengine::math
