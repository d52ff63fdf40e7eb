#include "Game/Race/Track/TrackSetup.h"

namespace game
{
vantor::Ref<TrackSetup> TrackSetup::instance;

namespace
{
void TrackSetup_ctor(TrackSetup* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(vantor::Ref<TrackSetup>(self).Get());
}
} // namespace

VANTOR_CLASS_BEGIN(TrackSetup, "", "TrackSetup", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(roadCollider, vantor::kFieldPublic)
VANTOR_FIELD(roadMaterial, vantor::kFieldPublic)
VANTOR_FIELD(startPoint, vantor::kFieldPublic)
VANTOR_FIELD(alternativeStart, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackSetup_ctor)
VANTOR_CLASS_END()
} // namespace game
