#pragma once

// KavraEngine.GUISkin and GUISettings: a script object bundling a font, twenty built-in styles, custom
// styles and the text-editing settings, with a cache that finds a style by name without regard to case
// (A-Z folded, the same under every locale). Every setter rebuilds the cache (Apply); an unknown name
// gives the shared error style (red text, stretching in height) with a warning, so a control still draws.

#include <cstdint>

#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"
#include "Managed/KavraEngine/Text/Font.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUISettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUISettings);
    bool selectWordOnDoubleClick;
    bool selectLineOnTripleClick;
    Color cursorColor;
    float cursorFlashSpeed;
    Color selectionColor;

    static GUISettings* New();
    void Construct();
};

struct GUISkin : ScriptableObject
{
    VANTOR_DECLARE_CLASS(GUISkin);
    static constexpr int kSlotCount = 20;
    using StyleCache = vantor::Dictionary<vantor::Ref<vantor::ManagedString>, vantor::Ref<GUIStyle>>;

    // Called after the current skin changed.
    struct SkinChangedHandler : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(SkinChangedHandler);
        void Invoke();
    };

    vantor::Ref<Font> m_Font;
    vantor::Ref<GUIStyle> m_Slots[kSlotCount];
    vantor::Ref<vantor::ArrayOf<vantor::Ref<GUIStyle>>> m_CustomStyles;
    vantor::Ref<GUISettings> m_Settings;
    vantor::Ref<StyleCache> m_Styles;

    static vantor::Ref<GUIStyle> ms_Error;
    static vantor::Ref<SkinChangedHandler> m_SkinChanged;
    static vantor::Ref<GUISkin> current;

    // The name each slot is registered under, and the order of registration.
    static const char* const kSlotNames[kSlotCount];
    static const int kRegistrationOrder[kSlotCount];

    static GUISkin* New();
    void Construct();

    Font* get_font() { return m_Font.ptr; }
    void set_font(Font* value);
    GUIStyle* GetSlot(int slot) { return m_Slots[slot].ptr; }
    void SetSlot(int slot, GUIStyle* value);
    vantor::ArrayOf<vantor::Ref<GUIStyle>>* get_customStyles() { return m_CustomStyles.ptr; }
    void set_customStyles(vantor::ArrayOf<vantor::Ref<GUIStyle>>* value);
    GUISettings* get_settings() { return m_Settings.ptr; }

    // Sent by the engine when the skin is enabled: the cache rebuilt, every cached style refreshed.
    void OnEnable();
    void Apply();
    void BuildStyleCache();
    // Null (with an error) for a destroyed skin or no such style.
    GUIStyle* FindStyle(vantor::ManagedString* name);
    // The error style, with a warning, for a name of no style.
    GUIStyle* GetStyle(vantor::ManagedString* name);
    void MakeCurrent();

    static GUIStyle* get_error();
    // The string-to-style conversion over the current skin.
    static GUIStyle* StyleFromCurrentSkin(vantor::ManagedString* name);
};
} // namespace kavraengine
