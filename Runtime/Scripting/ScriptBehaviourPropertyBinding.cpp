#include "Runtime/Scripting/ScriptBehaviourPropertyBinding.h"

#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
constexpr float kEnableThreshold = 0.001f;

ScriptBehaviour* BoundBehaviour(const BoundCurve& bind)
{
    return CastToScriptBehaviour(bind.targetObject);
}
} // namespace

float ScriptBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    ScriptBehaviour* behaviour = BoundBehaviour(bind);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void ScriptBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    if (ScriptBehaviour* behaviour = BoundBehaviour(bind))
        behaviour->SetEnabled(value > kEnableThreshold || value < -kEnableThreshold);
}

bool ScriptBehaviourPropertyBinding::GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                                     GenericBinding& /*outBinding*/) const
{
    return attribute == "m_Enabled" && !isReferenceCurve;
}

int ScriptBehaviourPropertyBinding::BindValue(Object& /*target*/, const GenericBinding& /*binding*/,
                                              BoundCurve& /*outBind*/) const
{
    return kAnimationBindingBool;
}
