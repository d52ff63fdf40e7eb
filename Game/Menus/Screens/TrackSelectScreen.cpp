#include "Game/Menus/Screens/TrackSelectScreen.h"

namespace game
{
using vantor::Method;

int32_t TrackSelectScreen::lastTrackIndex = 0;

namespace
{
void TrackSelectScreen_ctor(TrackSelectScreen* self, const Method*)
{
    kavraengine::ScriptBehaviour::Construct(vantor::Ref<TrackSelectScreen>(self).Get());
}
} // namespace

VANTOR_CLASS_BEGIN(TrackSelectScreen, "", "TrackSelectScreen", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_STATIC_FIELD(lastTrackIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackSelectScreen_ctor)
VANTOR_CLASS_END()
} // namespace game
