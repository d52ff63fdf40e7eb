#include "Game/Vehicle/Sound/ImpactSounds.h"

#include "Managed/KavraEngine/Application/Random.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
void PlayAt(ke::AudioSource* source, float volume)
{
    Ref<ke::AudioSource> s(source);
    s->set_volume(volume);
    s->Play();
}
} // namespace

void ImpactSounds::PlayImpact(float volume)
{
    PlayAt(ke::Random::get_value() < 0.5f ? impactSourceA.Get() : impactSourceB.Get(), volume);
}

void ImpactSounds::PlayObjectHit(float volume)
{
    PlayAt(objectHitSource.Get(), volume);
}

namespace
{
void ImpactSounds_ctor(ImpactSounds* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ImpactSounds>(self).Get());
}
void ImpactSounds_PlayImpact(ImpactSounds* self, float volume, const Method*)
{
    Ref<ImpactSounds>(self)->PlayImpact(volume);
}
void ImpactSounds_PlayObjectHit(ImpactSounds* self, float volume, const Method*)
{
    Ref<ImpactSounds>(self)->PlayObjectHit(volume);
}
} // namespace

VANTOR_CLASS_BEGIN(ImpactSounds, "", "ImpactSounds", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(impactSourceA, vantor::kFieldPublic)
VANTOR_FIELD(impactSourceB, vantor::kFieldPublic)
VANTOR_FIELD(objectHitSource, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ImpactSounds_ctor)
VANTOR_METHOD("PlayImpact", &ImpactSounds_PlayImpact)
VANTOR_METHOD("PlayObjectHit", &ImpactSounds_PlayObjectHit)
VANTOR_CLASS_END()
} // namespace game
