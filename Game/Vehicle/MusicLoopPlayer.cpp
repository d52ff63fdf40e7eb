#include "Game/Vehicle/MusicLoopPlayer.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr double kQueueAhead = 1.0; // [s] a segment is queued this long before it is due
} // namespace

void MusicLoopPlayer::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    bpm = 140.0f;
    beatsPerSegment = 16;
    clips = ClipArray::New(2);
    volume = 1.0f;
}

double MusicLoopPlayer::SegmentLength() const
{
    return 60.0f / bpm * float(beatsPerSegment);
}

void MusicLoopPlayer::SetVolume(float value)
{
    volume = value;
    Ref<SourceArray> list = sources;
    if (!list || !(*list)[0])
        return;
    Ref<ke::AudioSource>((*list)[0])->set_volume(value);
    Ref<ke::AudioSource>((*list)[1])->set_volume(value);
}

void MusicLoopPlayer::Play()
{
    // 1.
    if (!sources)
        sources = SourceArray::New(2);
    Ref<SourceArray> list = sources;
    if (!(*list)[0])
    {
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<ke::GameObject> holder(vantor::New<ke::GameObject>());
            holder->Construct(vantor::StringNew(texts::kMusicSourceObjectName));
            holder->get_transform()->set_parent(GetTransform());
            Ref<ke::AudioSource> source =
                vantor::Cast<ke::AudioSource>(holder->AddComponent(vantor::StringNew(texts::kMusicSourceTypeName)));
            (*list)[i] = source;
            source->set_volume(volume);
        }
    }
    // 2.
    nextSegmentTime = ke::AudioSettings::get_dspTime();
    playing = true;
}

void MusicLoopPlayer::Update()
{
    if (!playing || !(ke::AudioSettings::get_dspTime() + kQueueAhead > nextSegmentTime))
        return;
    const double length = SegmentLength();
    // A segment of no length would queue every frame, one without end would play its first clip forever.
    if (!(length > 0.0) || std::isinf(length))
    {
        if (!emptySegmentLogged)
            ke::Debug::LogWarning(vantor::StringNew(texts::kMusicSegmentEmptyLog));
        emptySegmentLogged = true;
        return;
    }
    Ref<SourceArray> list = sources;
    Ref<ke::AudioSource> source = (*list)[flip];
    source->set_clip((*Ref<ClipArray>(clips))[flip].Get());
    source->PlayScheduled(nextSegmentTime);
    nextSegmentTime += length;
    flip = 1 - flip;
}

void MusicLoopPlayer::Stop()
{
    playing = false;
    volume = 1.0f;
    Ref<SourceArray> list = sources;
    if (!list || !(*list)[0])
        return;
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<ke::AudioSource> source = (*list)[i];
        source->Stop();
        source->set_volume(1.0f);
    }
}

namespace
{
void MusicLoopPlayer_ctor(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->Construct();
}
float MusicLoopPlayer_GetVolume(MusicLoopPlayer* self, const Method*)
{
    return Ref<MusicLoopPlayer>(self)->GetVolume();
}
void MusicLoopPlayer_SetVolume(MusicLoopPlayer* self, float value, const Method*)
{
    Ref<MusicLoopPlayer>(self)->SetVolume(value);
}
void MusicLoopPlayer_Play(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->Play();
}
void MusicLoopPlayer_Update(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->Update();
}
void MusicLoopPlayer_Stop(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->Stop();
}
void MusicLoopPlayer_StopPlayback(MusicLoopPlayer* self, const Method*)
{
    Ref<MusicLoopPlayer>(self)->StopPlayback();
}
} // namespace

VANTOR_CLASS_BEGIN(MusicLoopPlayer, "", "MusicLoopPlayer", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(bpm, vantor::kFieldPublic)
VANTOR_FIELD(beatsPerSegment, vantor::kFieldPublic)
VANTOR_FIELD(clips, vantor::kFieldPublic)
VANTOR_FIELD(nextSegmentTime, vantor::kFieldPrivate)
VANTOR_FIELD(flip, vantor::kFieldPrivate)
VANTOR_FIELD(sources, vantor::kFieldPrivate)
VANTOR_FIELD(playing, vantor::kFieldPrivate)
VANTOR_FIELD(volume, vantor::kFieldPrivate)
VANTOR_FIELD(emptySegmentLogged, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &MusicLoopPlayer_ctor)
VANTOR_METHOD("GetVolume", &MusicLoopPlayer_GetVolume)
VANTOR_METHOD("SetVolume", &MusicLoopPlayer_SetVolume)
VANTOR_METHOD("Play", &MusicLoopPlayer_Play)
VANTOR_METHOD("Update", &MusicLoopPlayer_Update)
VANTOR_METHOD("Stop", &MusicLoopPlayer_Stop)
VANTOR_METHOD("StopPlayback", &MusicLoopPlayer_StopPlayback)
VANTOR_CLASS_END()
} // namespace game
