/*
 * Passes a width, a sprite name and a title on to three separate UI parts, each guarded by its own
 * existence check, so a banner with only some parts still updates those. The setters share no
 * state and can be called in any order.
 */
#include "Game/Vehicle/TrackBanner.h"

#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

void TrackBanner::SetWidth(int32_t width)
{
    if (ke::Object::Exists(widget.Get()))
        widget->SetWidth(width);
}

void TrackBanner::SetPicture(ManagedString* spriteName)
{
    // The reference holds the string for the whole call, across the existence check and the
    // hand-over to the sprite.
    Ref<ManagedString> held(spriteName);
    if (ke::Object::Exists(picture.Get()))
        picture->SetSpriteName(held.Get());
}

void TrackBanner::SetTitle(ManagedString* text)
{
    Ref<ManagedString> held(text);
    // A value set while the label is missing is dropped, not remembered, so it must be set again
    // once the label exists.
    if (ke::Object::Exists(titleLabel.Get()))
        titleLabel->SetText(held.Get());
}

namespace
{
void TrackBanner_ctor(TrackBanner* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TrackBanner>(self).Get());
}
void TrackBanner_SetWidth(TrackBanner* self, int32_t width, const Method*)
{
    Ref<TrackBanner>(self)->SetWidth(width);
}
void TrackBanner_SetPicture(TrackBanner* self, ManagedString* name, const Method*)
{
    Ref<TrackBanner>(self)->SetPicture(name);
}
void TrackBanner_SetTitle(TrackBanner* self, ManagedString* text, const Method*)
{
    Ref<TrackBanner>(self)->SetTitle(text);
}
} // namespace

VANTOR_CLASS_BEGIN(TrackBanner, "", "TrackBanner", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(widget, vantor::kFieldPublic)
VANTOR_FIELD(picture, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackBanner_ctor)
VANTOR_METHOD("SetWidth", &TrackBanner_SetWidth)
VANTOR_METHOD("SetPicture", &TrackBanner_SetPicture)
VANTOR_METHOD("SetTitle", &TrackBanner_SetTitle)
VANTOR_CLASS_END()
} // namespace game
