#include "Managed/KavraEngine/GUI/GUI.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Managed/KavraEngine/GUI/InternalDrawTextureArguments.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// The names hashed into the control hints.
constexpr const char* kBoxHintName = "Box";
constexpr const char* kButtonGridHintName = "ButtonGrid";
constexpr const char* kGridCountWarning = "A button grid needs at least one column (xCount below 1).";
constexpr const char* kNoTextureWarning = "GUI.DrawTexture: texture is null or destroyed.";
// A cell farther from the point than this (squared) is never the nearest.
constexpr float kNearestLimit = 10000000.0f;

GUIStyle* SkinSlot(int slot)
{
    GUISkin* skin = GUI::s_Skin.ptr;
    if (skin == nullptr)
        vantor::RaiseNullReference();
    return skin->GetSlot(slot);
}

void* NativeOf(GUIStyle* style)
{
    if (style == nullptr)
        vantor::RaiseNullReference();
    return style->nativePtr;
}

Event* CurrentEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        vantor::RaiseNullReference();
    return current;
}

// The style of cell i of a grid of count cells.
GUIStyle* CellStyle(int32_t i, int32_t count, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                    GUIStyle* lastStyle)
{
    if (count == 1)
        return style;
    if (i == count - 1)
        return lastStyle;
    if (i == 0)
        return firstStyle;
    return midStyle;
}

uint8_t ChannelToByte(float c)
{
    const float clamped = c < 0.0f ? 0.0f : Mathf::Min(c, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f);
}

Color32 ToColor32(Color c)
{
    return Color32{ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
}

void DrawRecord(InternalDrawTextureArguments& arguments)
{
    icall::Get_Graphics_DrawTexture()(&arguments);
}
} // namespace

Ref<GUISkin> GUI::s_Skin;
Ref<GUI::Rects> GUI::s_RepaintCellRects;
int32_t GUI::s_BoxHash = 0;
int32_t GUI::s_ButtonGridHash = 0;

void GUI::WindowFunction::Invoke(int32_t id)
{
    vantor::DelegateInvoke<void>(this, id);
}

Color GUI::get_color()
{
    Color value{};
    icall::Get_GUI_INTERNAL_get_color()(&value);
    return value;
}

void GUI::set_color(Color value)
{
    icall::Get_GUI_INTERNAL_set_color()(&value);
}

void GUI::set_backgroundColor(Color value)
{
    icall::Get_GUI_INTERNAL_set_backgroundColor()(&value);
}

void GUI::set_changed(bool value)
{
    icall::Get_GUI_set_changed()(value ? 1 : 0);
}

bool GUI::get_enabled()
{
    return icall::Get_GUI_get_enabled()() != 0;
}

void GUI::set_depth(int32_t value)
{
    icall::Get_GUI_set_depth()(value);
}

void GUI::set_matrix(Matrix4x4 value)
{
    GUIClip::SetMatrix(value);
}

void GUI::Internal_SetTooltip(ManagedString* value)
{
    icall::Get_GUI_Internal_SetTooltip()(value);
}

Material* GUI::get_blendMaterial()
{
    return static_cast<Material*>(icall::Get_GUI_get_blendMaterial()());
}

Material* GUI::get_blitMaterial()
{
    return static_cast<Material*>(icall::Get_GUI_get_blitMaterial()());
}

GUISkin* GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin.ptr;
}

void GUI::set_skin(GUISkin* value)
{
    Ref<GUISkin> skin(value);
    GUIUtility::CheckOnGUI();
    if (!kavraengine::Object::Exists(skin.ptr))
        skin = GUIUtility::GetDefaultSkin();
    s_Skin = skin;
    if (skin.ptr == nullptr)
        vantor::RaiseNullReference();
    skin->MakeCurrent();
}

void GUI::Label(Rect position, ManagedString* text)
{
    Label(position, GUIContent::Temp(text), SkinSlot(kLabelSlot));
}

void GUI::Label(Rect position, ManagedString* text, GUIStyle* style)
{
    Label(position, GUIContent::Temp(text), style);
}

void GUI::Label(Rect position, GUIContent* content, GUIStyle* style)
{
    DoLabel(position, content, NativeOf(style));
}

void GUI::DoLabel(Rect position, GUIContent* content, void* style)
{
    icall::Get_GUI_INTERNAL_CALL_DoLabel()(&position, content, style);
}

void GUI::Box(Rect position, ManagedString* text, GUIStyle* style)
{
    Box(position, GUIContent::Temp(text), style);
}

void GUI::Box(Rect position, GUIContent* content, GUIStyle* style)
{
    Ref<GUIContent> keptContent(content);
    Ref<GUIStyle> keptStyle(style);
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_BoxHash, FocusType::Passive);
    if (Ref<Event>(CurrentEvent())->get_type() != EventType::Repaint)
        return;
    if (keptStyle.ptr == nullptr)
        vantor::RaiseNullReference();
    keptStyle->Draw(position, keptContent.ptr, id, false);
}

bool GUI::Button(Rect position, ManagedString* text)
{
    return DoButton(position, GUIContent::Temp(text), NativeOf(SkinSlot(kButtonSlot)));
}

bool GUI::Button(Rect position, GUIContent* content, GUIStyle* style)
{
    return DoButton(position, content, NativeOf(style));
}

bool GUI::DoButton(Rect position, GUIContent* content, void* style)
{
    return icall::Get_GUI_INTERNAL_CALL_DoButton()(&position, content, style) != 0;
}

int32_t GUI::ButtonGrid(Rect position, int32_t selected, Contents* contents, int32_t xCount, GUIStyle* style)
{
    Ref<GUIStyle> gridStyle(style);
    if (gridStyle.ptr == nullptr)
        gridStyle = SkinSlot(kButtonSlot);
    return DoButtonGrid(position, selected, contents, xCount, gridStyle.ptr, gridStyle.ptr, gridStyle.ptr,
                        gridStyle.ptr);
}

int32_t GUI::CalcTotalHorizSpacing(int32_t xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                   GUIStyle* lastStyle)
{
    (void)style;
    if (xCount < 2)
        return 0;
    if (xCount == 2)
        return Mathf::Max(firstStyle->get_margin()->get_right(), lastStyle->get_margin()->get_left());
    const int32_t midInner = Mathf::Max(midStyle->get_margin()->get_left(), midStyle->get_margin()->get_right());
    return Mathf::Max(firstStyle->get_margin()->get_right(), midStyle->get_margin()->get_left()) +
           midInner * (xCount - 3) +
           Mathf::Max(midStyle->get_margin()->get_right(), lastStyle->get_margin()->get_left());
}

GUI::Rects* GUI::CalcMouseRects(Rect position, int32_t count, int32_t xCount, float elemWidth, float elemHeight,
                                GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle,
                                bool addBorders)
{
    Ref<Rects> rects = Rects::New(count);
    FillMouseRects(rects.ptr, position, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle, lastStyle,
                   addBorders);
    return rects.Get();
}

void GUI::FillMouseRects(Rects* rectsArg, Rect position, int32_t count, int32_t xCount, float elemWidth,
                         float elemHeight, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                         GUIStyle* lastStyle, bool addBorders)
{
    Ref<Rects> rects = rectsArg;
    float x = position.x;
    float y = position.y;
    int32_t column = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        GUIStyle* cs = CellStyle(i, count, style, firstStyle, midStyle, lastStyle);
        Rect r{x, y, elemWidth, elemHeight};
        if (addBorders)
            r = cs->get_margin()->Add(r);
        r.width = RoundHalfToEven(r.x + r.width) - RoundHalfToEven(r.x);
        r.x = RoundHalfToEven(r.x);
        rects->Elements()[i] = r;
        GUIStyle* next = i == count - 2 ? lastStyle : midStyle;
        x += elemWidth +
             static_cast<float>(Mathf::Max(cs->get_margin()->get_right(), next->get_margin()->get_left()));
        if (++column >= xCount)
        {
            column = 0;
            x = position.x;
            y += elemHeight + static_cast<float>(Mathf::Max(style->get_margin()->get_top(),
                                                            style->get_margin()->get_bottom()));
        }
    }
}

int32_t GUI::GetButtonGridMouseSelection(Rects* buttonRects, Vector2 mousePos, bool findNearest)
{
    Ref<Rects> rects(buttonRects);
    const int32_t count = rects->Count();
    for (int32_t i = 0; i < count; ++i)
        if (rects->Elements()[i].ContainsPoint(mousePos))
            return i;
    if (!findNearest)
        return -1;
    float best = kNearestLimit;
    int32_t bestIndex = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const Rect& r = rects->Elements()[i];
        const Vector2 clamped{Mathf::Clamp(mousePos.x, r.x, r.x + r.width),
                              Mathf::Clamp(mousePos.y, r.y, r.y + r.height)};
        const float dx = mousePos.x - clamped.x;
        const float dy = mousePos.y - clamped.y;
        const float distance = dx * dx + dy * dy;
        if (distance < best)
        {
            best = distance;
            bestIndex = i;
        }
    }
    return bestIndex;
}

int32_t GUI::DoButtonGrid(Rect position, int32_t selected, Contents* contents, int32_t xCount, GUIStyle* style,
                          GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle)
{
    Ref<Contents> cells(contents);
    Ref<GUIStyle> gridStyle(style);
    Ref<GUIStyle> first(firstStyle);
    Ref<GUIStyle> mid(midStyle);
    Ref<GUIStyle> last(lastStyle);
    GUIUtility::CheckOnGUI();
    if (cells.ptr == nullptr)
        vantor::RaiseNullReference();
    const int32_t count = cells->Count();
    if (count == 0)
        return selected;
    if (xCount <= 0)
    {
        Debug::LogWarning(vantor::StringNew(kGridCountWarning));
        return selected;
    }
    const int32_t id = GUIUtility::GetControlID(s_ButtonGridHash, FocusType::Native, position);
    int32_t rows = count / xCount;
    if (count % xCount != 0)
        ++rows;
    const float horizontal = static_cast<float>(CalcTotalHorizSpacing(xCount, gridStyle.ptr, first.ptr, mid.ptr, last.ptr));
    const float vertical = static_cast<float>(Mathf::Max(gridStyle->get_margin()->get_top(),
                                                         gridStyle->get_margin()->get_bottom()) *
                                              (rows - 1));
    const float fixedWidth = gridStyle->get_fixedWidth();
    const float fixedHeight = gridStyle->get_fixedHeight();
    const float elemWidth = fixedWidth != 0.0f ? fixedWidth : (position.width - horizontal) / static_cast<float>(xCount);
    const float elemHeight = fixedHeight != 0.0f ? fixedHeight : (position.height - vertical) / static_cast<float>(rows);

    Ref<Event> current(CurrentEvent());
    switch (current->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.ContainsPoint(current->get_mousePosition()))
        {
            Ref<Rects> rects = CalcMouseRects(position, count, xCount, elemWidth, elemHeight, gridStyle.ptr, first.ptr,
                                              mid.ptr, last.ptr, false);
            if (GetButtonGridMouseSelection(rects.ptr, current->get_mousePosition(), true) != -1)
            {
                GUIUtility::set_hotControl(id);
                current->Use();
            }
        }
        return selected;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() == id)
        {
            GUIUtility::set_hotControl(0);
            current->Use();
            Ref<Rects> rects = CalcMouseRects(position, count, xCount, elemWidth, elemHeight, gridStyle.ptr, first.ptr,
                                              mid.ptr, last.ptr, false);
            const int32_t cell = GetButtonGridMouseSelection(rects.ptr, current->get_mousePosition(), true);
            set_changed(true);
            return cell;
        }
        return selected;
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() == id)
            current->Use();
        return selected;
    case EventType::Repaint:
    {
        GUIClip::Push(position, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, false);
        // The cells of every repaint go into one array kept for the purpose (nothing else sees it).
        if (s_RepaintCellRects.ptr == nullptr || s_RepaintCellRects->Count() != count)
            s_RepaintCellRects = Rects::New(count);
        Ref<Rects> rects = s_RepaintCellRects;
        FillMouseRects(rects.ptr, Rect{0.0f, 0.0f, position.width, position.height}, count, xCount, elemWidth,
                       elemHeight, gridStyle.ptr, first.ptr, mid.ptr, last.ptr, false);
        const bool isHot = GUIUtility::get_hotControl() == id;
        const Vector2 mouse = current->get_mousePosition();
        const int32_t mouseCell = GetButtonGridMouseSelection(rects.ptr, mouse, isHot);
        const bool inside = Rect{0.0f, 0.0f, position.width, position.height}.ContainsPoint(mouse);
        GUIUtility::set_mouseUsed(GUIUtility::get_mouseUsed() || inside);
        const bool enabled = get_enabled();
        const bool hoverAllowed = (enabled || isHot) && (isHot || GUIUtility::get_hotControl() == 0);
        for (int32_t i = 0; i < count; ++i)
        {
            if (i == selected)
                continue;
            GUIStyle* cs = CellStyle(i, count, gridStyle.ptr, first.ptr, mid.ptr, last.ptr);
            cs->Draw(rects->Elements()[i], cells->Elements()[i].ptr, i == mouseCell && hoverAllowed, isHot && enabled,
                     false, false);
        }
        if (selected >= 0 && selected < count)
        {
            GUIStyle* cs = CellStyle(selected, count, gridStyle.ptr, first.ptr, mid.ptr, last.ptr);
            cs->Draw(rects->Elements()[selected], cells->Elements()[selected].ptr, selected == mouseCell && hoverAllowed,
                     isHot, true, false);
        }
        if (mouseCell >= 0)
        {
            GUIContent* hovered = cells->Elements()[mouseCell].ptr;
            if (hovered == nullptr)
                vantor::RaiseNullReference();
            Internal_SetTooltip(hovered->get_tooltip());
        }
        GUIClip::Pop();
        return selected;
    }
    default:
        return selected;
    }
}

void GUI::DrawTexture(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend)
{
    DrawTexture(position, image, scaleMode, alphaBlend, 0.0f);
}

void GUI::DrawTexture(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    Ref<Texture> texture(image);
    if (Ref<Event>(CurrentEvent())->get_type() != EventType::Repaint)
        return;
    if (!kavraengine::Object::Exists(texture.ptr))
    {
        Debug::LogWarning(vantor::StringNew(kNoTextureWarning));
        return;
    }
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(texture->get_width()) / static_cast<float>(texture->get_height());
    Ref<Material> material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    InternalDrawTextureArguments arguments{};
    arguments.texture = texture.ptr;
    arguments.color = ToColor32(get_color());
    arguments.mat = material.ptr;
    const float destAspect = position.width / position.height;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        arguments.screenRect = position;
        arguments.sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        break;
    case ScaleMode::ScaleAndCrop:
        arguments.screenRect = position;
        if (destAspect > imageAspect)
        {
            const float s = imageAspect / destAspect;
            arguments.sourceRect = Rect{0.0f, (1.0f - s) * 0.5f, 1.0f, s};
        }
        else
        {
            const float s = destAspect / imageAspect;
            arguments.sourceRect = Rect{0.5f - s * 0.5f, 0.0f, s, 1.0f};
        }
        break;
    case ScaleMode::ScaleToFit:
        arguments.sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        if (destAspect > imageAspect)
        {
            const float s = imageAspect / destAspect;
            arguments.screenRect =
                Rect{position.x + position.width * (1.0f - s) * 0.5f, position.y, position.width * s, position.height};
        }
        else
        {
            const float s = destAspect / imageAspect;
            arguments.screenRect =
                Rect{position.x, position.y + position.height * (1.0f - s) * 0.5f, position.width, position.height * s};
        }
        break;
    default:
        return;
    }
    DrawRecord(arguments);
}

void GUI::DrawTextureWithTexCoords(Rect position, Texture* image, Rect texCoords)
{
    DrawTextureWithTexCoords(position, image, texCoords, true);
}

void GUI::DrawTextureWithTexCoords(Rect position, Texture* image, Rect texCoords, bool alphaBlend)
{
    Ref<Texture> texture(image);
    if (Ref<Event>(CurrentEvent())->get_type() != EventType::Repaint)
        return;
    Ref<Material> material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    InternalDrawTextureArguments arguments{};
    arguments.screenRect = position;
    arguments.texture = texture.ptr;
    arguments.sourceRect = texCoords;
    arguments.color = ToColor32(get_color());
    arguments.mat = material.ptr;
    DrawRecord(arguments);
}

Rect GUI::Window(int32_t id, Rect clientRect, WindowFunction* func, ManagedString* text)
{
    Ref<WindowFunction> function(func);
    Ref<GUIContent> title = GUIContent::Temp(text);
    Ref<GUISkin> skin = get_skin();
    if (skin.ptr == nullptr)
        vantor::RaiseNullReference();
    return DoWindow(id, clientRect, function.ptr, title.ptr, skin->GetSlot(kWindowSlot), skin.ptr, true);
}

Rect GUI::DoWindow(int32_t id, Rect clientRect, WindowFunction* func, GUIContent* title, GUIStyle* style, GUISkin* skin,
                   bool forceRectOnLayout)
{
    return icall::Get_GUI_INTERNAL_CALL_DoWindow()(id, &clientRect, func, title, style, skin, forceRectOnLayout ? 1 : 0);
}

void GUI::CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    Ref<WindowFunction> function(func);
    Ref<GUISkin> windowSkin(skin);
    Ref<GUIStyle> windowStyle(style);
    GUILayoutUtility::SelectIDList(id, true);
    Ref<GUISkin> previous = get_skin();
    if (Ref<Event>(CurrentEvent())->get_type() == EventType::Layout)
    {
        Ref<GUILayoutOptions> options;
        if (forceRect != 0)
        {
            options = GUILayoutOptions::New(2);
            options->Elements()[0] = GUILayout::Width(width);
            options->Elements()[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, windowStyle.ptr, options.ptr);
    }
    set_skin(windowSkin.ptr);
    if (function.ptr == nullptr)
        vantor::RaiseNullReference();
    function->Invoke(id);
    if (Ref<Event>(CurrentEvent())->get_type() == EventType::Layout)
        GUILayoutUtility::Layout();
    set_skin(previous.ptr);
}

namespace
{
void GUI_cctor(void*, const Method*)
{
    GUI::s_BoxHash = vantor::StringHash(Ref<ManagedString>(vantor::StringNew(kBoxHintName)).ptr);
    GUI::s_ButtonGridHash = vantor::StringHash(Ref<ManagedString>(vantor::StringNew(kButtonGridHintName)).ptr);
}
Color GUI_get_color(void*, const Method*)
{
    return GUI::get_color();
}
void GUI_set_color(void*, Color value, const Method*)
{
    GUI::set_color(value);
}
void GUI_set_backgroundColor(void*, Color value, const Method*)
{
    GUI::set_backgroundColor(value);
}
void GUI_set_changed(void*, bool value, const Method*)
{
    GUI::set_changed(value);
}
bool GUI_get_enabled(void*, const Method*)
{
    return GUI::get_enabled();
}
void GUI_set_depth(void*, int32_t value, const Method*)
{
    GUI::set_depth(value);
}
void GUI_set_matrix(void*, Matrix4x4 value, const Method*)
{
    GUI::set_matrix(value);
}
void GUI_Internal_SetTooltip(void*, ManagedString* value, const Method*)
{
    GUI::Internal_SetTooltip(value);
}
Material* GUI_get_blendMaterial(void*, const Method*)
{
    return GUI::get_blendMaterial();
}
Material* GUI_get_blitMaterial(void*, const Method*)
{
    return GUI::get_blitMaterial();
}
GUISkin* GUI_get_skin(void*, const Method*)
{
    return GUI::get_skin();
}
void GUI_set_skin(void*, GUISkin* value, const Method*)
{
    GUI::set_skin(value);
}
void GUI_Label_text(void*, Rect position, ManagedString* text, const Method*)
{
    GUI::Label(position, text);
}
void GUI_Label_textStyle(void*, Rect position, ManagedString* text, GUIStyle* style, const Method*)
{
    GUI::Label(position, text, style);
}
void GUI_Label_content(void*, Rect position, GUIContent* content, GUIStyle* style, const Method*)
{
    GUI::Label(position, content, style);
}
void GUI_Box_text(void*, Rect position, ManagedString* text, GUIStyle* style, const Method*)
{
    GUI::Box(position, text, style);
}
void GUI_Box_content(void*, Rect position, GUIContent* content, GUIStyle* style, const Method*)
{
    GUI::Box(position, content, style);
}
bool GUI_Button_text(void*, Rect position, ManagedString* text, const Method*)
{
    return GUI::Button(position, text);
}
bool GUI_Button_content(void*, Rect position, GUIContent* content, GUIStyle* style, const Method*)
{
    return GUI::Button(position, content, style);
}
int32_t GUI_ButtonGrid(void*, Rect position, int32_t selected, GUI::Contents* contents, int32_t xCount,
                       GUIStyle* style, const Method*)
{
    return GUI::ButtonGrid(position, selected, contents, xCount, style);
}
int32_t GUI_DoButtonGrid(void*, Rect position, int32_t selected, GUI::Contents* contents, int32_t xCount,
                         GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle, const Method*)
{
    return GUI::DoButtonGrid(position, selected, contents, xCount, style, firstStyle, midStyle, lastStyle);
}
void GUI_DrawTexture4(void*, Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, const Method*)
{
    GUI::DrawTexture(position, image, scaleMode, alphaBlend);
}
void GUI_DrawTexture5(void*, Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                      const Method*)
{
    GUI::DrawTexture(position, image, scaleMode, alphaBlend, imageAspect);
}
void GUI_DrawTextureWithTexCoords3(void*, Rect position, Texture* image, Rect texCoords, const Method*)
{
    GUI::DrawTextureWithTexCoords(position, image, texCoords);
}
void GUI_DrawTextureWithTexCoords4(void*, Rect position, Texture* image, Rect texCoords, bool alphaBlend,
                                   const Method*)
{
    GUI::DrawTextureWithTexCoords(position, image, texCoords, alphaBlend);
}
Rect GUI_Window(void*, int32_t id, Rect clientRect, GUI::WindowFunction* func, ManagedString* text, const Method*)
{
    return GUI::Window(id, clientRect, func, text);
}
Rect GUI_DoWindow(void*, int32_t id, Rect clientRect, GUI::WindowFunction* func, GUIContent* title, GUIStyle* style,
                  GUISkin* skin, bool forceRectOnLayout, const Method*)
{
    return GUI::DoWindow(id, clientRect, func, title, style, skin, forceRectOnLayout);
}
void GUI_CallWindowDelegate(void*, GUI::WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect,
                            float width, float height, GUIStyle* style, const Method*)
{
    GUI::CallWindowDelegate(func, id, skin, forceRect, width, height, style);
}
void WindowFunction_ctor(GUI::WindowFunction* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<GUI::WindowFunction>(self).ptr, target, static_cast<const Method*>(method));
}
void WindowFunction_Invoke(GUI::WindowFunction* self, int32_t id, const Method*)
{
    Ref<GUI::WindowFunction>(self)->Invoke(id);
}
} // namespace

VANTOR_CLASS_BEGIN(InternalDrawTextureArguments, "KavraEngine", "InternalDrawTextureArguments", vantor::ValueType,
                   vantor::kTypeSealed)
VANTOR_FIELD(screenRect, vantor::kFieldPublic)
VANTOR_FIELD(sourceRect, vantor::kFieldPublic)
VANTOR_FIELD(leftBorder, vantor::kFieldPublic)
VANTOR_FIELD(rightBorder, vantor::kFieldPublic)
VANTOR_FIELD(topBorder, vantor::kFieldPublic)
VANTOR_FIELD(bottomBorder, vantor::kFieldPublic)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUI::WindowFunction, "KavraEngine", "GUI/WindowFunction", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &WindowFunction_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &WindowFunction_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUI, "KavraEngine", "GUI", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(s_Skin, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_BoxHash, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_ButtonGridHash, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &GUI_cctor)
VANTOR_STATIC_METHOD("get_color", &GUI_get_color)
VANTOR_STATIC_METHOD("set_color", &GUI_set_color)
VANTOR_STATIC_METHOD("set_backgroundColor", &GUI_set_backgroundColor)
VANTOR_STATIC_METHOD("set_changed", &GUI_set_changed)
VANTOR_STATIC_METHOD("get_enabled", &GUI_get_enabled)
VANTOR_STATIC_METHOD("set_depth", &GUI_set_depth)
VANTOR_STATIC_METHOD("set_matrix", &GUI_set_matrix)
VANTOR_STATIC_METHOD("Internal_SetTooltip", &GUI_Internal_SetTooltip)
VANTOR_STATIC_METHOD("get_blendMaterial", &GUI_get_blendMaterial)
VANTOR_STATIC_METHOD("get_blitMaterial", &GUI_get_blitMaterial)
VANTOR_STATIC_METHOD("get_skin", &GUI_get_skin)
VANTOR_STATIC_METHOD("set_skin", &GUI_set_skin)
VANTOR_STATIC_METHOD("Label", &GUI_Label_text)
VANTOR_STATIC_METHOD("Label", &GUI_Label_textStyle)
VANTOR_STATIC_METHOD("Label", &GUI_Label_content)
VANTOR_STATIC_METHOD("Box", &GUI_Box_text)
VANTOR_STATIC_METHOD("Box", &GUI_Box_content)
VANTOR_STATIC_METHOD("Button", &GUI_Button_text)
VANTOR_STATIC_METHOD("Button", &GUI_Button_content)
VANTOR_STATIC_METHOD("ButtonGrid", &GUI_ButtonGrid)
VANTOR_STATIC_METHOD("DoButtonGrid", &GUI_DoButtonGrid)
VANTOR_STATIC_METHOD("DrawTexture", &GUI_DrawTexture4)
VANTOR_STATIC_METHOD("DrawTexture", &GUI_DrawTexture5)
VANTOR_STATIC_METHOD("DrawTextureWithTexCoords", &GUI_DrawTextureWithTexCoords3)
VANTOR_STATIC_METHOD("DrawTextureWithTexCoords", &GUI_DrawTextureWithTexCoords4)
VANTOR_STATIC_METHOD("Window", &GUI_Window)
VANTOR_STATIC_METHOD("DoWindow", &GUI_DoWindow)
VANTOR_STATIC_METHOD("CallWindowDelegate", &GUI_CallWindowDelegate)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::ScaleMode, "KavraEngine", "ScaleMode")
VANTOR_ENUM_VALUE(kavraengine::ScaleMode, StretchToFill)
VANTOR_ENUM_VALUE(kavraengine::ScaleMode, ScaleAndCrop)
VANTOR_ENUM_VALUE(kavraengine::ScaleMode, ScaleToFit)
VANTOR_CLASS_END()
