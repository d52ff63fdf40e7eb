/*
 * Passes each tyre value on to a progress bar and publishes the HUD that woke last through a
 * static reference, which gives other code a way to the four bars. The tables at the end register
 * the fields and the wrapper functions with the runtime by name.
 */
#include "Game/Vehicle/Hud/TyreHud.h"

namespace game
{
using vantor::Method;
using vantor::Ref;

vantor::Ref<TyreHud> TyreHud::instance;

void TyreBar::SetValue(float value)
{
    bar->SetValue(value);
}

void TyreHud::Awake()
{
    // Until the first Awake the reference is null, so a reader that runs earlier has to allow for
    // that.
    instance = this;
}

namespace
{
void TyreBar_ctor(TyreBar* self, const Method*)
{
    kavraengine::ScriptBehaviour::Construct(Ref<TyreBar>(self).Get());
}
void TyreBar_SetValue(TyreBar* self, float value, const Method*)
{
    Ref<TyreBar>(self)->SetValue(value);
}
void TyreHud_ctor(TyreHud* self, const Method*)
{
    kavraengine::ScriptBehaviour::Construct(Ref<TyreHud>(self).Get());
}
void TyreHud_Awake(TyreHud* self, const Method*)
{
    Ref<TyreHud>(self)->Awake();
}
} // namespace

VANTOR_CLASS_BEGIN(TyreBar, "", "TyreBar", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(bar, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TyreBar_ctor)
VANTOR_METHOD("SetValue", &TyreBar_SetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TyreHud, "", "TyreHud", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(barFL, vantor::kFieldPublic)
VANTOR_FIELD(barFR, vantor::kFieldPublic)
VANTOR_FIELD(barRL, vantor::kFieldPublic)
VANTOR_FIELD(barRR, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TyreHud_ctor)
VANTOR_METHOD("Awake", &TyreHud_Awake)
VANTOR_CLASS_END()
} // namespace game
