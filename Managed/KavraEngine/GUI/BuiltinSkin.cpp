/*
 * Styles four slots of a skin: box, button, label and window. For each it fetches the slot's
 * style, sets colours and backgrounds on its numbered states, then fills in the offsets that slot
 * needs. The textures come from the caller's image function, asked once for each name in
 * kBuiltinSkinImages; what is not set here is left as the skin had it.
 */
#include "Managed/KavraEngine/GUI/BuiltinSkin.h"

#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/RectOffset.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Rendering/Texture.h"

namespace kavraengine
{
using vantor::Ref;

namespace
{
// Arguments run left, right, top, bottom. The Ref holds the offset object across the four setter
// calls.
void SetOffset(RectOffset* offset, int32_t l, int32_t r, int32_t t, int32_t b)
{
    Ref<RectOffset> kept(offset);
    kept->set_left(l);
    kept->set_right(r);
    kept->set_top(t);
    kept->set_bottom(b);
}

const Color kText{0.9f, 0.9f, 0.9f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

void StyleBuiltinSkin(GUISkin* made, Texture2D* (*image)(const char* name))
{
    Ref<GUISkin> skin(made);
    Ref<GUIStyle> box = skin->GetSlot(GUI::kBoxSlot);
    box->GetStyleState(0)->set_background(image(kBuiltinSkinImages[0]));
    box->GetStyleState(0)->set_textColor(kText);
    SetOffset(box->get_border(), 6, 6, 6, 6);
    SetOffset(box->get_padding(), 6, 6, 4, 4);
    SetOffset(box->get_margin(), 4, 4, 4, 4);

    Ref<GUIStyle> button = skin->GetSlot(GUI::kButtonSlot);
    // States 0, 1 and 2 take images 1, 2 and 3, since image 0 is the box's; the indices depend on
    // the order of kBuiltinSkinImages.
    button->GetStyleState(0)->set_background(image(kBuiltinSkinImages[1]));
    button->GetStyleState(1)->set_background(image(kBuiltinSkinImages[2]));
    button->GetStyleState(2)->set_background(image(kBuiltinSkinImages[3]));
    button->GetStyleState(0)->set_textColor(kText);
    button->GetStyleState(1)->set_textColor(kWhite);
    button->GetStyleState(2)->set_textColor(kText);
    SetOffset(button->get_border(), 6, 6, 6, 6);
    SetOffset(button->get_padding(), 8, 8, 4, 4);
    SetOffset(button->get_margin(), 4, 4, 4, 4);

    Ref<GUIStyle> label = skin->GetSlot(GUI::kLabelSlot);
    label->GetStyleState(0)->set_textColor(kText);
    SetOffset(label->get_padding(), 6, 6, 4, 4);
    SetOffset(label->get_margin(), 4, 4, 4, 4);
    label->set_alignment(0);

    Ref<GUIStyle> window = skin->GetSlot(GUI::kWindowSlot);
    window->GetStyleState(0)->set_background(image(kBuiltinSkinImages[4]));
    window->GetStyleState(0)->set_textColor(kWhite);
    SetOffset(window->get_border(), 8, 8, 18, 8);
    SetOffset(window->get_padding(), 8, 8, 20, 5);
    window->set_alignment(1);
    // The shift of -18 has the size of the top border set above.
    window->set_contentOffset(Vector2{0.0f, -18.0f});
}
} // namespace kavraengine
