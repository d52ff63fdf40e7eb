#pragma once

// KavraEngine.GUIContent: what a GUI control shows, a text, an image and a tooltip. The bindings read the
// three fields straight from the object, in this order. The class keeps the shared empty content and three
// temporaries (text, image, text with image) that Temp refills on every call; ClearStaticCache drops what
// the temporaries hold at the end of each GUI callback.

#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUIContent : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIContent);
    vantor::Ref<vantor::ManagedString> m_Text;
    vantor::Ref<Texture> m_Image;
    vantor::Ref<vantor::ManagedString> m_Tooltip;

    static vantor::Ref<GUIContent> s_Text;
    static vantor::Ref<GUIContent> s_Image;
    static vantor::Ref<GUIContent> s_TextImage;
    static vantor::Ref<GUIContent> none;

    // new GUIContent(), new GUIContent(text), new GUIContent(src) (a null src raises the null-reference
    // error).
    static GUIContent* New();
    static GUIContent* New(vantor::ManagedString* text);
    static GUIContent* NewCopy(GUIContent* src);
    void Construct();

    static GUIContent* get_none();
    vantor::ManagedString* get_text() { return m_Text.ptr; }
    void set_text(vantor::ManagedString* value) { m_Text = value; }
    vantor::ManagedString* get_tooltip() { return m_Tooltip.ptr; }

    static GUIContent* Temp(vantor::ManagedString* t);
    static GUIContent* Temp(Texture* i);
    static void ClearStaticCache();
};
} // namespace kavraengine
