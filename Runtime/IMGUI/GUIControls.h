#pragma once

// The GUI's default font and skin, the two controls drawn natively (label and button), the operations
// behind the script calls of the managed GUIStyle and GUIStyleState records, and the player's GUI
// services. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Font;
class GUIState;
class GUIStyle;
class Object;
class Texture2D;
struct GUIContent;
struct GUIStyleState;
struct RectOffset;

// The control-ID hint of buttons.
constexpr int32_t kGUIButtonHint = 2001146706;

// The GUI default font becomes the font; none: the built-in "Arial.ttf" (0 when it is missing).
void SetDefaultFont(Font* font);
// The GUI default font's instance ID (0: none).
int32_t GetDefaultFontID();
// The built-in font, fetched once from the built-in resources (again only while it is missing).
Font* GetBuiltinGUIFont();
// The managed object of the built-in skin "GameSkin/GameSkin.guiskin", looked up again when the remembered
// one no longer resolves; null without it.
ScriptingObjectPtr GetDefaultGUISkin();
// The skin's instance ID as remembered (0: none); the object it resolves to.
Object* GetDefaultGUISkinObject();
// Forgets the default font, the built-in font and the skin (the GUI classes' clean-up).
void CleanupGUIStyleDefaults();

// A label: drawn on repaints only, with all four flags false; its tooltip is taken when the mouse lies in
// the rect and in the visible rect. Takes no control ID.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// A button: true when clicked (mouse released inside after a press inside, or space with keyboard focus),
// which also sets the state's changed flag.
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);

// The argument record of the managed style's draw call.
struct GUIStyleDrawArguments
{
    GUIStyle* style = nullptr;
    Rectf position;
    int32_t isHover = 0;
    int32_t isActive = 0;
    int32_t on = 0;
    int32_t hasKeyboardFocus = 0;
};

// The operations behind the script calls of the managed GUIStyle and GUIStyleState (the bindings convert
// managed strings, objects and GUIContents and raise the null-reference error for a null record).
namespace GUIStyleScripting
{
GUIStyle* Init();
void Cleanup(GUIStyle* style);
void SetName(GUIStyle& style, const char* utf8);
// State i (0-7: normal, hover, active, focused, on-normal, on-hover, on-active, on-focused) and offset i
// (0 border, 1 margin, 2 padding, 3 overflow) inside the style; null for another index.
GUIStyleState* GetStyleStatePtr(GUIStyle& style, int index);
RectOffset* GetRectOffsetPtr(GUIStyle& style, int index);
int32_t GetImagePosition(const GUIStyle& style);
void SetAlignment(GUIStyle& style, int32_t alignment);
int32_t GetWordWrap(const GUIStyle& style);
void SetContentOffset(GUIStyle& style, const Vector2f& offset);
float GetFixedWidth(const GUIStyle& style);
float GetFixedHeight(const GUIStyle& style);
int32_t GetStretchWidth(const GUIStyle& style);
void SetStretchWidth(GUIStyle& style, int32_t stretch);
int32_t GetStretchHeight(const GUIStyle& style);
void SetStretchHeight(GUIStyle& style, int32_t stretch);
void SetFontInternal(GUIStyle& style, Font* font);
Font* GetFontInternal(const GUIStyle& style);
void Internal_Draw(GUIState& state, const GUIContent& content, const GUIStyleDrawArguments& arguments);
void Internal_Draw2(GUIState& state, GUIStyle& style, const Rectf& position, const GUIContent& content,
                    int32_t controlID, int32_t on);

// Stand-alone states: no background, text colour (0, 0, 0, 1).
GUIStyleState* InitState();
void CleanupState(GUIStyleState* state);
void SetBackgroundInternal(GUIStyleState& state, Texture2D* texture);
Texture2D* GetBackgroundInternal(const GUIStyleState& state);
void SetTextColor(GUIStyleState& state, const ColorRGBAf& color);
} // namespace GUIStyleScripting

// The player's GUI services: the text-mesh cache's aging and flush, and the default GUI font of the
// engine's graphics start-up (installed with the GUI classes).
void InstallGUIServices();
