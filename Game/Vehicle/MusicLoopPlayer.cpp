#include "Game/Vehicle/MusicLoopPlayer.h"

namespace game
{
using vantor::Method;
using vantor::Ref;

void MusicLoopPlayer::SetVolume(float value)
{
    volume = value;
}

void MusicLoopPlayer::Play()
{
    playing = true;
}

void MusicLoopPlayer::Stop()
{
    playing = false;
    volume = 1.0f;
}

namespace
{
void MusicLoopPlayer_ctor(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer> player(self);
    kavraengine::ScriptBehaviour::Construct(player.Get());
    player->volume = 1.0f;
}
void MusicLoopPlayer_SetVolume(MusicLoopPlayer* self, float value, const Method*)
{
    Ref<MusicLoopPlayer>(self)->SetVolume(value);
}
void MusicLoopPlayer_Play(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->Play();
}
void MusicLoopPlayer_Stop(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->Stop();
}
} // namespace

VANTOR_CLASS_BEGIN(MusicLoopPlayer, "", "MusicLoopPlayer", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(volume, vantor::kFieldPublic)
VANTOR_FIELD(playing, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &MusicLoopPlayer_ctor)
VANTOR_METHOD("SetVolume", &MusicLoopPlayer_SetVolume)
VANTOR_METHOD("Play", &MusicLoopPlayer_Play)
VANTOR_METHOD("Stop", &MusicLoopPlayer_Stop)
VANTOR_CLASS_END()
} // namespace game
