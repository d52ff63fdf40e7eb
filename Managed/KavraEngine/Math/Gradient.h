#pragma once

// KavraEngine.Gradient: the managed face of a native colour gradient, held in its first field, made by
// the native "Init" (white keys at both ends) and freed by "Cleanup" from the finaliser. The key records
// GradientColorKey and GradientAlphaKey hold a colour or an alpha and the time of the key.

#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Gradient : vantor::Object
{
    VANTOR_DECLARE_CLASS(Gradient);
    void* m_Ptr;

    static Gradient* New();
    // The constructor's own step after the base constructor.
    void Construct();
    // Cleanup, then the base finaliser (also when Cleanup raised, which is raised again).
    void Finalize();
};

struct GradientColorKey
{
    VANTOR_DECLARE_CLASS(GradientColorKey);
    Color color;
    float time;

    static GradientColorKey New(Color color, float time) { return GradientColorKey{color, time}; }
};

struct GradientAlphaKey
{
    VANTOR_DECLARE_CLASS(GradientAlphaKey);
    float alpha;
    float time;

    static GradientAlphaKey New(float alpha, float time) { return GradientAlphaKey{alpha, time}; }
};
} // namespace kavraengine
