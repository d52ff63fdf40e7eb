#pragma once

// KavraEngine.GUI: the immediate-mode GUI's fixed-position controls. A GUI callback calls them with an
// explicit rectangle on every GUI event; each call draws on the repaint event and handles the mouse events
// for its control, returning the control's value. Also the drawing state (colours, enabled, changed,
// depth, matrix, tooltip), the current skin, and the window call-back the engine makes by name.

#include <cstdint>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUISkin;
struct Material;
struct Texture;

enum class ScaleMode : int32_t
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};

struct GUI : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUI);

    // The window's content, drawn for each GUI event; takes the window's ID.
    struct WindowFunction : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(WindowFunction);
        void Invoke(int32_t id);
    };

    // The skin slots of the styles the controls use.
    static constexpr int kBoxSlot = 0;
    static constexpr int kButtonSlot = 1;
    static constexpr int kLabelSlot = 3;
    static constexpr int kWindowSlot = 6;

    static vantor::Ref<GUISkin> s_Skin;
    static int32_t s_BoxHash;
    static int32_t s_ButtonGridHash;

    static Color get_color();
    static void set_color(Color value);
    static void set_backgroundColor(Color value);
    static void set_changed(bool value);
    static bool get_enabled();
    static void set_depth(int32_t value);
    static void set_matrix(Matrix4x4 value);
    static void Internal_SetTooltip(vantor::ManagedString* value);
    static Material* get_blendMaterial();
    static Material* get_blitMaterial();

    // Both test that the call runs inside a GUI callback; null or destroyed sets the default skin.
    static GUISkin* get_skin();
    static void set_skin(GUISkin* value);

    static void Label(Rect position, vantor::ManagedString* text);
    static void Label(Rect position, vantor::ManagedString* text, GUIStyle* style);
    static void Label(Rect position, GUIContent* content, GUIStyle* style);
    static void DoLabel(Rect position, GUIContent* content, void* style);

    static void Box(Rect position, vantor::ManagedString* text, GUIStyle* style);
    static void Box(Rect position, GUIContent* content, GUIStyle* style);

    static bool Button(Rect position, vantor::ManagedString* text);
    static bool Button(Rect position, GUIContent* content, GUIStyle* style);
    static bool DoButton(Rect position, GUIContent* content, void* style);

    using Contents = vantor::ArrayOf<vantor::Ref<GUIContent>>;
    using Rects = vantor::ArrayOf<Rect>;
    // A null style is the skin's button style, for the grid and each cell.
    static int32_t ButtonGrid(Rect position, int32_t selected, Contents* contents, int32_t xCount, GUIStyle* style);
    static int32_t DoButtonGrid(Rect position, int32_t selected, Contents* contents, int32_t xCount, GUIStyle* style,
                                GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle);
    static int32_t CalcTotalHorizSpacing(int32_t xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                         GUIStyle* lastStyle);
    static Rects* CalcMouseRects(Rect position, int32_t count, int32_t xCount, float elemWidth, float elemHeight,
                                 GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle,
                                 bool addBorders);
    // The same into an array of count rectangles.
    static void FillMouseRects(Rects* rects, Rect position, int32_t count, int32_t xCount, float elemWidth,
                               float elemHeight, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                               GUIStyle* lastStyle, bool addBorders);
    // The button grid's cells of the repaint event, reused from one repaint to the next.
    static vantor::Ref<Rects> s_RepaintCellRects;
    static int32_t GetButtonGridMouseSelection(Rects* buttonRects, Vector2 mousePos, bool findNearest);

    static void DrawTexture(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend);
    static void DrawTexture(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect);
    static void DrawTextureWithTexCoords(Rect position, Texture* image, Rect texCoords);
    static void DrawTextureWithTexCoords(Rect position, Texture* image, Rect texCoords, bool alphaBlend);

    // The skin is read through the checking getter.
    static Rect Window(int32_t id, Rect clientRect, WindowFunction* func, vantor::ManagedString* text);
    static Rect DoWindow(int32_t id, Rect clientRect, WindowFunction* func, GUIContent* title, GUIStyle* style,
                         GUISkin* skin, bool forceRectOnLayout);
    // Called by the engine by name for each window on each event.
    static void CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                                   float height, GUIStyle* style);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::ScaleMode);
