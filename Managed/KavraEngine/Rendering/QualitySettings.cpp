/*
 * Passes the project's quality choices between scripts and the engine. All members are static, so
 * their engine calls take no object, and RenderTexture::Construct relies on get_activeColorSpace
 * to decide on sRGB conversion.
 */
#include "Managed/KavraEngine/Rendering/QualitySettings.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
ColorSpace QualitySettings::get_activeColorSpace()
{
    // The engine's number is cast without a check, so the enum's values must match the engine's: 1
    // becomes Linear.
    return static_cast<ColorSpace>(icall::Get_QualitySettings_get_activeColorSpace()());
}

int32_t QualitySettings::GetQualityLevel()
{
    return icall::Get_QualitySettings_GetQualityLevel()();
}

void QualitySettings::set_shadowDistance(float value)
{
    icall::Get_QualitySettings_set_shadowDistance()(value);
}

void QualitySettings::set_antiAliasing(int32_t value)
{
    icall::Get_QualitySettings_set_antiAliasing()(value);
}

namespace
{
// The first parameter is the object slot, unused for a static member.
ColorSpace QualitySettings_get_activeColorSpace(void*, const vantor::Method*)
{
    return QualitySettings::get_activeColorSpace();
}
} // namespace

VANTOR_CLASS_BEGIN(QualitySettings, "KavraEngine", "QualitySettings", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("get_activeColorSpace", &QualitySettings_get_activeColorSpace)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::ColorSpace, "KavraEngine", "ColorSpace")
VANTOR_CLASS_END()
