#include "Game/Vehicle/Backfire.h"

namespace game
{
namespace
{
void Backfire_ctor(Backfire* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(vantor::Ref<Backfire>(self).Get());
}
} // namespace

VANTOR_CLASS_BEGIN(Backfire, "", "Backfire", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Backfire_ctor)
VANTOR_CLASS_END()
} // namespace game
