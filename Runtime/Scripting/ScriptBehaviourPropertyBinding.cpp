/*
 * Exposes a script behaviour's enabled flag to the animation system as a float curve.
 * ParseAttribute accepts the attribute and Bind reports a bool value; GetFloat and SetFloat then
 * look the behaviour up from the curve target on each call, so nothing is kept between calls.
 */
#include "Runtime/Scripting/ScriptBehaviourPropertyBinding.h"

#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
constexpr float kEnableThreshold = 0.001f;

ScriptBehaviour* BoundBehaviour(const GenericCurveTarget& target)
{
    // Both accessors test the result for null before they use it.
    return CastToScriptBehaviour(target.targetObject);
}
} // namespace

float ScriptBehaviourPropertyBinding::GetFloat(const GenericCurveTarget& target) const
{
    ScriptBehaviour* behaviour = BoundBehaviour(target);
    // A target without a behaviour reads as 0.0, the same as a disabled one.
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void ScriptBehaviourPropertyBinding::SetFloat(const GenericCurveTarget& target, float value) const
{
    // Both comparisons are strict: -0.5 enables, 0.0005 disables, and NaN fails both tests and so
    // disables.
    if (ScriptBehaviour* behaviour = BoundBehaviour(target))
        behaviour->SetEnabled(value > kEnableThreshold || value < -kEnableThreshold);
}

bool ScriptBehaviourPropertyBinding::ParseAttribute(const EngineString& attribute, bool isReferenceCurve,
                                                    GenericBinding& /*binding*/) const
{
    return attribute == "m_Enabled" && !isReferenceCurve;
}

int ScriptBehaviourPropertyBinding::Bind(Object& /*target*/, const GenericBinding& /*binding*/,
                                         uint32_t& outWord) const
{
    outWord = 0;
    return kAnimationBindingBool;
}
