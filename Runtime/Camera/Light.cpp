#include "Runtime/Camera/Light.h"

#include <algorithm>

Light::Light(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_Intensity(0.5f),
      m_Shadows(kLightShadowsNone), m_ShadowStrength(1.0f)
{
    RefreshDerived();
}

Light::~Light() = default;

void Light::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 0.5f;
    m_Shadows = kLightShadowsNone;
    m_ShadowStrength = 1.0f;
    RefreshDerived();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RefreshDerived();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    RefreshDerived();
}

void Light::RefreshDerived()
{
    m_FinalColor = ColorRGBAf(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity,
                              m_Color.a * m_Intensity);
}
