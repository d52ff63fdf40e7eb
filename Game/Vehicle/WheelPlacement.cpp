#include "Game/Vehicle/WheelPlacement.h"

#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

void WheelPlacement::Apply()
{
    Ref<ke::Transform>(GetTransform())->set_localPosition(localOffset);
}

namespace
{
void WheelPlacement_ctor(WheelPlacement* self, const vantor::Method*)
{
    ke::ScriptBehaviour::Construct(Ref<WheelPlacement>(self).Get());
}
void WheelPlacement_Apply(WheelPlacement* self, const vantor::Method*)
{
    Ref<WheelPlacement>(self)->Apply();
}
} // namespace

VANTOR_CLASS_BEGIN(WheelPlacement, "", "WheelPlacement", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(localOffset, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &WheelPlacement_ctor)
VANTOR_METHOD("Apply", &WheelPlacement_Apply)
VANTOR_CLASS_END()
} // namespace game
