#include "Game/Data/PlayTimeCounter.h"

namespace game
{
vantor::Ref<PlayTimeCounter> PlayTimeCounter::Instance;

namespace
{
void PlayTimeCounter_ctor(PlayTimeCounter* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(self);
}
} // namespace

VANTOR_CLASS_BEGIN(PlayTimeCounter, "", "PlayTimeCounter", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(Seconds, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(Instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PlayTimeCounter_ctor)
VANTOR_CLASS_END()
} // namespace game
