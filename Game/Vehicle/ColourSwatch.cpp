/*
 * Answers a click by reading the colour its object shows at that moment and passing it on.
 * SetCallback stores the receiver and HandlePick, reached through the click message registered at
 * the end, calls it; the two share nothing but onPicked.
 */
#include "Game/Vehicle/ColourSwatch.h"

#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/UiKit/UiKitMessages.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;

void ColourSwatch::SetCallback(Callback* callback)
{
    // There is one receiver: a second call replaces the first, and null switches picking off
    // again.
    onPicked = callback;
}

void ColourSwatch::HandlePick()
{
    if (onPicked.ptr == nullptr)
        return;
    // Renderer and material are looked up at each click, so a material recoloured in the meantime
    // reports its current colour.
    vantor::Ref<ke::Renderer> renderer(vantor::As<ke::Renderer>(get_renderer()));
    vantor::Ref<ke::Material> material(renderer->get_material());
    onPicked->Invoke(material->GetMainColor());
}

namespace
{
void ColourSwatch_ctor(ColourSwatch* self, const vantor::Method*)
{
    ke::ScriptBehaviour::Construct(vantor::Ref<ColourSwatch>(self).ptr);
}
void ColourSwatch_SetCallback(ColourSwatch* self, ColourSwatch::Callback* callback, const vantor::Method*)
{
    vantor::Ref<ColourSwatch>(self)->SetCallback(callback);
}
void ColourSwatch_HandlePick(ColourSwatch* self, const vantor::Method*)
{
    vantor::Ref<ColourSwatch>(self)->HandlePick();
}
} // namespace

VANTOR_CLASS_BEGIN(ColourSwatch, "", "ColourSwatch", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onPicked, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ColourSwatch_ctor)
VANTOR_METHOD("SetCallback", &ColourSwatch_SetCallback)
VANTOR_METHOD(uikit::kOnClickMessage, &ColourSwatch_HandlePick)
VANTOR_CLASS_END()
} // namespace game
