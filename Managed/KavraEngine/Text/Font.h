#pragma once

// KavraEngine.Font, CharacterInfo and FontStyle: a font asset seen from scripts. The engine tells scripts
// of a rebuilt font texture through InvokeTextureRebuilt_Internal, called by name: the static
// textureRebuilt event runs first, then the font's own textureRebuildCallback.

#include <cstdint>

#include "Managed/KavraEngine/Text/CharacterInfo.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct Material;

struct Font : Object
{
    VANTOR_DECLARE_CLASS(Font);

    struct FontTextureRebuildCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(FontTextureRebuildCallback);
        void Invoke();
    };
    // The static event's delegate type: takes the rebuilt font.
    struct TextureRebuiltHandler : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(TextureRebuiltHandler);
        void Invoke(Font* font);
    };

    vantor::Ref<FontTextureRebuildCallback> textureRebuildCallback;

    static vantor::Ref<TextureRebuiltHandler> textureRebuilt;

    // Combine and remove; a combined delegate of another type raises the runtime's invalid-cast error.
    static void add_textureRebuilt(TextureRebuiltHandler* value);
    static void remove_textureRebuilt(TextureRebuiltHandler* value);
    // The engine's by-name call: the static event, then the font's callback (a null font raises the
    // null-reference error after the event ran).
    static void InvokeTextureRebuilt_Internal(Font* font);

    Material* get_material();
    // Whether the font can show the character: a dynamic font asks its outline faces.
    bool HasCharacter(uint16_t c);
    vantor::ManagedArray* get_fontNames();
    // Puts the characters' glyphs into the font texture (size and style 0: the font's own).
    void RequestCharactersInTexture(vantor::ManagedString* characters);
    void RequestCharactersInTexture(vantor::ManagedString* characters, int32_t size);
    void RequestCharactersInTexture(vantor::ManagedString* characters, int32_t size, FontStyle style);
    // False, with info untouched, when the glyph is not in the font texture.
    bool GetCharacterInfo(uint16_t c, CharacterInfo& info);
    bool GetCharacterInfo(uint16_t c, CharacterInfo& info, int32_t size);
    bool GetCharacterInfo(uint16_t c, CharacterInfo& info, int32_t size, FontStyle style);
    bool get_dynamic();
    int32_t get_fontSize();
};
} // namespace kavraengine
