#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"

#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr const char* kNotAGroup =
    "GUI layout mismatch: the GUI callback opened a group where the layout event recorded none, in the event ";
constexpr const char* kWrongGroupType = "A GUI layout group must be of the type GUILayoutGroup or of a subclass of it.";
constexpr const char* kStackEmpty = "Stack empty.";
// The stretch of a flexible space: it takes nearly all of what is left beside stretching controls.
constexpr int32_t kFlexibleStretch = 10000;

EventType CurrentType()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        vantor::RaiseNullReference();
    return Ref<Event>(current)->get_type();
}

// The layout passes' clamp: comparisons as written.
float ClampSize(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

GUIStyle* SkinSlot(int slot)
{
    GUISkin* skin = GUI::get_skin();
    if (skin == nullptr)
        vantor::RaiseNullReference();
    return skin->GetSlot(slot);
}

GUILayoutOptions* OneOption(GUILayoutOption* option)
{
    Ref<GUILayoutOption> kept(option);
    Ref<GUILayoutOptions> options = GUILayoutOptions::New(1);
    options->Elements()[0] = kept;
    return options.Get();
}
} // namespace

Ref<GUILayoutUtility::CacheMap> GUILayoutUtility::storedLayouts;
Ref<GUILayoutUtility::CacheMap> GUILayoutUtility::storedWindows;
Ref<GUILayoutUtility::LayoutCache> GUILayoutUtility::current;
Rect GUILayoutUtility::kDummyRect{0.0f, 0.0f, 1.0f, 1.0f};
Ref<GUIStyle> GUILayoutUtility::spaceStyleCache;

GUILayoutUtility::LayoutCache* GUILayoutUtility::LayoutCache::New()
{
    Ref<LayoutCache> cache = vantor::New<LayoutCache>();
    cache->Construct();
    return cache.Get();
}

void GUILayoutUtility::LayoutCache::Construct()
{
    topLevel = GUILayoutGroup::New();
    layoutGroups = vantor::List<Ref<GUILayoutGroup>>::New();
    windows = GUILayoutGroup::New();
}

void GUILayoutUtility::LayoutCache::PushGroup(GUILayoutGroup* group)
{
    vantor::List<Ref<GUILayoutGroup>>::Add(layoutGroups.ptr, Ref<GUILayoutGroup>(group), nullptr);
}

GUILayoutGroup* GUILayoutUtility::LayoutCache::PopGroup()
{
    const int32_t count = layoutGroups->Count();
    if (count == 0)
        vantor::RaiseByClass(vantor::ClassOf<vantor::InvalidOperationException>(), "%s", kStackEmpty);
    Ref<GUILayoutGroup> top = layoutGroups->At(count - 1);
    vantor::List<Ref<GUILayoutGroup>>::RemoveAt(layoutGroups.ptr, count - 1, nullptr);
    return top.Get();
}

GUILayoutGroup* GUILayoutUtility::LayoutCache::PeekGroup()
{
    const int32_t count = layoutGroups->Count();
    if (count == 0)
        vantor::RaiseByClass(vantor::ClassOf<vantor::InvalidOperationException>(), "%s", kStackEmpty);
    return layoutGroups->At(count - 1).Get();
}

GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    if (spaceStyleCache.ptr == nullptr)
        spaceStyleCache = GUIStyle::New();
    spaceStyleCache->set_stretchWidth(false);
    return spaceStyleCache.ptr;
}

GUILayoutUtility::CacheMap* GUILayoutUtility::Stored(bool isWindow)
{
    Ref<CacheMap>& map = isWindow ? storedWindows : storedLayouts;
    if (map.ptr == nullptr)
        map = CacheMap::New();
    return map.ptr;
}

GUILayoutUtility::LayoutCache* GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    Ref<CacheMap> map(Stored(isWindow));
    Ref<LayoutCache> cache;
    if (!CacheMap::TryGetValue(map.ptr, instanceID, &cache, nullptr))
    {
        cache = LayoutCache::New();
        CacheMap::set_Item(map.ptr, instanceID, cache, nullptr);
    }
    if (current.ptr == nullptr)
        current = LayoutCache::New();
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
    return cache.Get();
}

// On the layout event the cache gets a new root (null: a plain one) and a new windows group, the open
// groups holding only the root; on any other event the tree of the last layout event is current again.
void GUILayoutUtility::BeginTree(LayoutCache* selected, GUILayoutGroup* layoutRoot)
{
    Ref<LayoutCache> cache(selected);
    Ref<GUILayoutGroup> top(layoutRoot);
    if (top.ptr == nullptr)
    {
        current->topLevel = cache->topLevel;
        current->layoutGroups = cache->layoutGroups;
        current->windows = cache->windows;
        return;
    }
    current->topLevel = top;
    cache->topLevel = top;
    vantor::List<Ref<GUILayoutGroup>>::Clear(current->layoutGroups.ptr, nullptr);
    current->PushGroup(top.ptr);
    Ref<GUILayoutGroup> windows = GUILayoutGroup::New();
    current->windows = windows;
    cache->windows = windows;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    Ref<LayoutCache> cache = SelectIDList(instanceID, false);
    BeginTree(cache.ptr, CurrentType() == EventType::Layout ? GUILayoutGroup::New() : nullptr);
}

void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutOptions* options)
{
    Ref<GUIStyle> keptStyle(style);
    Ref<GUILayoutOptions> keptOptions(options);
    Ref<LayoutCache> cache = SelectIDList(windowID, true);
    Ref<GUILayoutGroup> top;
    if (CurrentType() == EventType::Layout)
    {
        top = GUILayoutGroup::New();
        top->set_style(keptStyle.ptr);
        top->windowID = windowID;
        if (keptOptions.ptr != nullptr)
            top->ApplyOptions(keptOptions.ptr);
    }
    BeginTree(cache.ptr, top.ptr);
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    Ref<GUIContent> keptContent(content);
    Ref<GUIStyle> keptStyle(style);
    Ref<GUILayoutOptions> keptOptions(options);
    GUIUtility::CheckOnGUI();
    const EventType type = CurrentType();
    if (type == EventType::Used)
        return kDummyRect;
    if (type == EventType::Layout)
    {
        if (keptStyle.ptr == nullptr)
            vantor::RaiseNullReference();
        if (keptStyle->get_heightDependsOnWidth())
        {
            current->topLevel->Add(GUIWordWrapSizer::New(keptStyle.ptr, keptContent.ptr, keptOptions.ptr));
        }
        else
        {
            const Vector2 size = keptStyle->CalcSize(keptContent.ptr);
            current->topLevel->Add(
                GUILayoutEntry::New(size.x, size.x, size.y, size.y, keptStyle.ptr, keptOptions.ptr));
        }
        return kDummyRect;
    }
    return current->topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::GetRect(float width, float height, GUIStyle* style, GUILayoutOptions* options)
{
    return DoGetRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                 GUILayoutOptions* options)
{
    Ref<GUIStyle> keptStyle(style);
    Ref<GUILayoutOptions> keptOptions(options);
    const EventType type = CurrentType();
    if (type == EventType::Used)
        return kDummyRect;
    if (type == EventType::Layout)
    {
        current->topLevel->Add(
            GUILayoutEntry::New(minWidth, maxWidth, minHeight, maxHeight, keptStyle.ptr, keptOptions.ptr));
        return kDummyRect;
    }
    return current->topLevel->GetNext()->rect;
}

void GUILayoutUtility::Layout()
{
    Ref<GUILayoutGroup> top = current->topLevel;
    if (top->windowID == -1)
    {
        top->CalcWidth();
        const float screenWidth = static_cast<float>(Screen::get_width());
        top->SetHorizontal(0.0f, screenWidth < top->maxWidth ? screenWidth : top->maxWidth);
        top->CalcHeight();
        const float screenHeight = static_cast<float>(Screen::get_height());
        top->SetVertical(0.0f, screenHeight < top->maxHeight ? screenHeight : top->maxHeight);
    }
    else
    {
        LayoutSingleGroup(top.ptr);
    }
    LayoutFreeGroup(current->windows.ptr);
}

void GUILayoutUtility::LayoutFromEditorWindow()
{
    Ref<GUILayoutGroup> top = current->topLevel;
    top->CalcWidth();
    top->SetHorizontal(0.0f, static_cast<float>(Screen::get_width()));
    top->CalcHeight();
    top->SetVertical(0.0f, static_cast<float>(Screen::get_height()));
    LayoutFreeGroup(current->windows.ptr);
}

void GUILayoutUtility::LayoutFreeGroup(GUILayoutGroup* toplevel)
{
    Ref<GUILayoutGroup> group(toplevel);
    const int32_t count = group->entries->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutEntry> entry = group->entries->At(i);
        LayoutSingleGroup(
            static_cast<GUILayoutGroup*>(vantor::CastClass(entry.ptr, vantor::ClassOf<GUILayoutGroup>())));
    }
    group->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(GUILayoutGroup* i)
{
    Ref<GUILayoutGroup> g(i);
    if (!g->isWindow)
    {
        const float minWidth = g->minWidth;
        const float maxWidth = g->maxWidth;
        g->CalcWidth();
        g->SetHorizontal(g->rect.x, ClampSize(g->maxWidth, minWidth, maxWidth));
        const float minHeight = g->minHeight;
        const float maxHeight = g->maxHeight;
        g->CalcHeight();
        g->SetVertical(g->rect.y, ClampSize(g->maxHeight, minHeight, maxHeight));
        return;
    }
    g->CalcWidth();
    const Rect r = Internal_GetWindowRect(g->windowID);
    g->SetHorizontal(r.x, ClampSize(r.width, g->minWidth, g->maxWidth));
    g->CalcHeight();
    g->SetVertical(r.y, ClampSize(r.height, g->minHeight, g->maxHeight));
    Internal_MoveWindow(g->windowID, g->rect);
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, GUILayoutOptions* options,
                                                   vantor::Class* layoutType)
{
    Ref<GUIStyle> keptStyle(style);
    Ref<GUILayoutOptions> keptOptions(options);
    Ref<GUILayoutGroup> g;
    const EventType type = CurrentType();
    if (type == EventType::Layout || type == EventType::Used)
    {
        g = CreateGUILayoutGroupInstanceOfType(layoutType);
        g->set_style(keptStyle.ptr);
        if (keptOptions.ptr != nullptr)
            g->ApplyOptions(keptOptions.ptr);
        current->topLevel->Add(g.ptr);
    }
    else
    {
        Ref<GUILayoutEntry> next = current->topLevel->GetNext();
        g = static_cast<GUILayoutGroup*>(vantor::IsInst(next.ptr, vantor::ClassOf<GUILayoutGroup>()));
        if (g.ptr == nullptr)
        {
            Ref<ManagedString> typeName = vantor::ObjectToString(vantor::Box(type));
            char name[64];
            vantor::RaiseArgumentException("%s%s", kNotAGroup, vantor::StringToUtf8(typeName.ptr, name, sizeof name));
        }
        g->ResetCursor();
    }
    current->PushGroup(g.ptr);
    current->topLevel = g;
    return g.Get();
}

GUILayoutGroup* GUILayoutUtility::EndLayoutGroup()
{
    (void)CurrentType();
    current->PopGroup();
    Ref<GUILayoutGroup> top = static_cast<GUILayoutGroup*>(
        vantor::CastClass(current->PeekGroup(), vantor::ClassOf<GUILayoutGroup>()));
    current->topLevel = top;
    return top.Get();
}

GUILayoutGroup* GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(vantor::Class* layoutType)
{
    vantor::Class* groupClass = vantor::ClassOf<GUILayoutGroup>();
    if (layoutType == nullptr ||
        (layoutType != groupClass && !vantor::ClassIsSubclassOf(layoutType, groupClass)))
        vantor::RaiseArgumentException("%s", kWrongGroupType);
    if (layoutType == groupClass)
        return GUILayoutGroup::New();
    if (layoutType == vantor::ClassOf<GUIScrollGroup>())
        return GUIScrollGroup::New();
    Ref<vantor::Object> instance = vantor::ObjectNewOrThrow(layoutType);
    const vantor::Method* ctor = vantor::FindMethod(layoutType, ".ctor", 0);
    if (ctor != nullptr)
    {
        vantor::Object* exception = nullptr;
        vantor::RuntimeInvoke(ctor, instance.ptr, nullptr, &exception);
        if (exception != nullptr)
            vantor::Raise(exception);
    }
    return static_cast<GUILayoutGroup*>(instance.Get());
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    return icall::Get_GUILayoutUtility_Internal_GetWindowRect()(windowID);
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
{
    icall::Get_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow()(windowID, &r);
}

// GUILayout ----------------------------------------------------------------------------------------------

void GUILayout::Label(Texture* image, GUILayoutOptions* options)
{
    Ref<GUILayoutOptions> kept(options);
    Label(GUIContent::Temp(image), SkinSlot(GUI::kLabelSlot), kept.ptr);
}

void GUILayout::Label(ManagedString* text, GUILayoutOptions* options)
{
    Ref<GUILayoutOptions> kept(options);
    Label(GUIContent::Temp(text), SkinSlot(GUI::kLabelSlot), kept.ptr);
}

void GUILayout::Label(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    Ref<GUIContent> keptContent(content);
    Ref<GUIStyle> keptStyle(style);
    GUI::Label(GUILayoutUtility::GetRect(keptContent.ptr, keptStyle.ptr, options), keptContent.ptr, keptStyle.ptr);
}

bool GUILayout::Button(ManagedString* text, GUILayoutOptions* options)
{
    Ref<GUILayoutOptions> kept(options);
    return Button(GUIContent::Temp(text), SkinSlot(GUI::kButtonSlot), kept.ptr);
}

bool GUILayout::Button(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    Ref<GUIContent> keptContent(content);
    Ref<GUIStyle> keptStyle(style);
    return GUI::Button(GUILayoutUtility::GetRect(keptContent.ptr, keptStyle.ptr, options), keptContent.ptr,
                       keptStyle.ptr);
}

void GUILayout::Space(float pixels)
{
    GUIUtility::CheckOnGUI();
    if (GUILayoutUtility::current->topLevel->isVertical)
        GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::get_spaceStyle(), OneOption(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::get_spaceStyle(), OneOption(Width(pixels)));
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutOption> option =
        GUILayoutUtility::current->topLevel->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    option->value = vantor::Box(kFlexibleStretch);
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(), OneOption(option.ptr));
}

void GUILayout::BeginHorizontal(GUILayoutOptions* options)
{
    BeginHorizontal(GUIContent::get_none(), GUIStyle::get_none(), options);
}

void GUILayout::BeginHorizontal(GUIStyle* style, GUILayoutOptions* options)
{
    BeginHorizontal(GUIContent::get_none(), style, options);
}

void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    Ref<GUIContent> keptContent(content);
    Ref<GUIStyle> keptStyle(style);
    Ref<GUILayoutGroup> g =
        GUILayoutUtility::BeginLayoutGroup(keptStyle.ptr, options, vantor::ClassOf<GUILayoutGroup>());
    g->isVertical = false;
    if (keptStyle.ptr != GUIStyle::get_none() || keptContent.ptr != GUIContent::get_none())
        GUI::Box(g->rect, keptContent.ptr, keptStyle.ptr);
}

void GUILayout::EndHorizontal()
{
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginVertical(GUILayoutOptions* options)
{
    BeginVertical(GUIContent::get_none(), GUIStyle::get_none(), options);
}

void GUILayout::BeginVertical(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    Ref<GUIContent> keptContent(content);
    Ref<GUIStyle> keptStyle(style);
    Ref<GUILayoutGroup> g =
        GUILayoutUtility::BeginLayoutGroup(keptStyle.ptr, options, vantor::ClassOf<GUILayoutGroup>());
    g->isVertical = true;
    if (keptStyle.ptr != GUIStyle::get_none())
        GUI::Box(g->rect, keptContent.ptr, keptStyle.ptr);
}

void GUILayout::EndVertical()
{
    GUILayoutUtility::EndLayoutGroup();
}

GUILayoutOption* GUILayout::Width(float width)
{
    return GUILayoutOption::New(GUILayoutOption::Type::fixedWidth, vantor::Box(width));
}

GUILayoutOption* GUILayout::Height(float height)
{
    return GUILayoutOption::New(GUILayoutOption::Type::fixedHeight, vantor::Box(height));
}

GUILayoutOption* GUILayout::ExpandWidth(bool expand)
{
    return GUILayoutOption::New(GUILayoutOption::Type::stretchWidth, vantor::Box(int32_t(expand ? 1 : 0)));
}

GUILayoutOption* GUILayout::ExpandHeight(bool expand)
{
    return GUILayoutOption::New(GUILayoutOption::Type::stretchHeight, vantor::Box(int32_t(expand ? 1 : 0)));
}

namespace
{
void LayoutCache_ctor(GUILayoutUtility::LayoutCache* self, const Method*)
{
    Ref<GUILayoutUtility::LayoutCache>(self)->Construct();
}
GUIStyle* GUILayoutUtility_get_spaceStyle(void*, const Method*)
{
    return GUILayoutUtility::get_spaceStyle();
}
GUILayoutUtility::LayoutCache* GUILayoutUtility_SelectIDList(void*, int32_t id, bool isWindow, const Method*)
{
    return GUILayoutUtility::SelectIDList(id, isWindow);
}
void GUILayoutUtility_Begin(void*, int32_t id, const Method*)
{
    GUILayoutUtility::Begin(id);
}
void GUILayoutUtility_BeginWindow(void*, int32_t id, GUIStyle* style, GUILayoutOptions* options, const Method*)
{
    GUILayoutUtility::BeginWindow(id, style, options);
}
Rect GUILayoutUtility_GetRect_content(void*, GUIContent* content, GUIStyle* style, GUILayoutOptions* options,
                                      const Method*)
{
    return GUILayoutUtility::GetRect(content, style, options);
}
Rect GUILayoutUtility_GetRect_size(void*, float width, float height, GUIStyle* style, GUILayoutOptions* options,
                                   const Method*)
{
    return GUILayoutUtility::GetRect(width, height, style, options);
}
Rect GUILayoutUtility_DoGetRect(void*, float minWidth, float maxWidth, float minHeight, float maxHeight,
                                GUIStyle* style, GUILayoutOptions* options, const Method*)
{
    return GUILayoutUtility::DoGetRect(minWidth, maxWidth, minHeight, maxHeight, style, options);
}
void GUILayoutUtility_Layout(void*, const Method*)
{
    GUILayoutUtility::Layout();
}
void GUILayoutUtility_LayoutFromEditorWindow(void*, const Method*)
{
    GUILayoutUtility::LayoutFromEditorWindow();
}
void GUILayoutUtility_LayoutFreeGroup(void*, GUILayoutGroup* group, const Method*)
{
    GUILayoutUtility::LayoutFreeGroup(group);
}
void GUILayoutUtility_LayoutSingleGroup(void*, GUILayoutGroup* group, const Method*)
{
    GUILayoutUtility::LayoutSingleGroup(group);
}
GUILayoutGroup* GUILayoutUtility_EndLayoutGroup(void*, const Method*)
{
    return GUILayoutUtility::EndLayoutGroup();
}
Rect GUILayoutUtility_Internal_GetWindowRect(void*, int32_t id, const Method*)
{
    return GUILayoutUtility::Internal_GetWindowRect(id);
}
void GUILayoutUtility_Internal_MoveWindow(void*, int32_t id, Rect r, const Method*)
{
    GUILayoutUtility::Internal_MoveWindow(id, r);
}
void GUILayout_Label_image(void*, Texture* image, GUILayoutOptions* options, const Method*)
{
    GUILayout::Label(image, options);
}
void GUILayout_Label_text(void*, ManagedString* text, GUILayoutOptions* options, const Method*)
{
    GUILayout::Label(text, options);
}
bool GUILayout_Button_text(void*, ManagedString* text, GUILayoutOptions* options, const Method*)
{
    return GUILayout::Button(text, options);
}
void GUILayout_Space(void*, float pixels, const Method*)
{
    GUILayout::Space(pixels);
}
void GUILayout_FlexibleSpace(void*, const Method*)
{
    GUILayout::FlexibleSpace();
}
void GUILayout_BeginHorizontal(void*, GUILayoutOptions* options, const Method*)
{
    GUILayout::BeginHorizontal(options);
}
void GUILayout_BeginHorizontal_style(void*, GUIStyle* style, GUILayoutOptions* options, const Method*)
{
    GUILayout::BeginHorizontal(style, options);
}
void GUILayout_BeginHorizontal_content(void*, GUIContent* content, GUIStyle* style, GUILayoutOptions* options,
                                       const Method*)
{
    GUILayout::BeginHorizontal(content, style, options);
}
void GUILayout_EndHorizontal(void*, const Method*)
{
    GUILayout::EndHorizontal();
}
void GUILayout_BeginVertical(void*, GUILayoutOptions* options, const Method*)
{
    GUILayout::BeginVertical(options);
}
void GUILayout_BeginVertical_content(void*, GUIContent* content, GUIStyle* style, GUILayoutOptions* options,
                                     const Method*)
{
    GUILayout::BeginVertical(content, style, options);
}
void GUILayout_EndVertical(void*, const Method*)
{
    GUILayout::EndVertical();
}
GUILayoutOption* GUILayout_Width(void*, float value, const Method*)
{
    return GUILayout::Width(value);
}
GUILayoutOption* GUILayout_Height(void*, float value, const Method*)
{
    return GUILayout::Height(value);
}
GUILayoutOption* GUILayout_ExpandWidth(void*, bool value, const Method*)
{
    return GUILayout::ExpandWidth(value);
}
GUILayoutOption* GUILayout_ExpandHeight(void*, bool value, const Method*)
{
    return GUILayout::ExpandHeight(value);
}
} // namespace

VANTOR_CLASS_BEGIN(GUILayoutUtility::LayoutCache, "KavraEngine", "GUILayoutUtility/LayoutCache", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_FIELD(topLevel, vantor::kFieldPublic)
VANTOR_FIELD(layoutGroups, vantor::kFieldPublic)
VANTOR_FIELD(windows, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &LayoutCache_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUILayoutUtility, "KavraEngine", "GUILayoutUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(storedLayouts, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(storedWindows, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(current, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(kDummyRect, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(spaceStyleCache, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD("get_spaceStyle", &GUILayoutUtility_get_spaceStyle)
VANTOR_STATIC_METHOD("SelectIDList", &GUILayoutUtility_SelectIDList)
VANTOR_STATIC_METHOD("Begin", &GUILayoutUtility_Begin)
VANTOR_STATIC_METHOD("BeginWindow", &GUILayoutUtility_BeginWindow)
VANTOR_STATIC_METHOD("GetRect", &GUILayoutUtility_GetRect_content)
VANTOR_STATIC_METHOD("GetRect", &GUILayoutUtility_GetRect_size)
VANTOR_STATIC_METHOD("DoGetRect", &GUILayoutUtility_DoGetRect)
VANTOR_STATIC_METHOD("Layout", &GUILayoutUtility_Layout)
VANTOR_STATIC_METHOD("LayoutFromEditorWindow", &GUILayoutUtility_LayoutFromEditorWindow)
VANTOR_STATIC_METHOD("LayoutFreeGroup", &GUILayoutUtility_LayoutFreeGroup)
VANTOR_STATIC_METHOD("LayoutSingleGroup", &GUILayoutUtility_LayoutSingleGroup)
VANTOR_STATIC_METHOD("EndLayoutGroup", &GUILayoutUtility_EndLayoutGroup)
VANTOR_STATIC_METHOD("Internal_GetWindowRect", &GUILayoutUtility_Internal_GetWindowRect)
VANTOR_STATIC_METHOD("Internal_MoveWindow", &GUILayoutUtility_Internal_MoveWindow)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUILayout, "KavraEngine", "GUILayout", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("Label", &GUILayout_Label_image)
VANTOR_STATIC_METHOD("Label", &GUILayout_Label_text)
VANTOR_STATIC_METHOD("Button", &GUILayout_Button_text)
VANTOR_STATIC_METHOD("Space", &GUILayout_Space)
VANTOR_STATIC_METHOD("FlexibleSpace", &GUILayout_FlexibleSpace)
VANTOR_STATIC_METHOD("BeginHorizontal", &GUILayout_BeginHorizontal)
VANTOR_STATIC_METHOD("BeginHorizontal", &GUILayout_BeginHorizontal_style)
VANTOR_STATIC_METHOD("BeginHorizontal", &GUILayout_BeginHorizontal_content)
VANTOR_STATIC_METHOD("EndHorizontal", &GUILayout_EndHorizontal)
VANTOR_STATIC_METHOD("BeginVertical", &GUILayout_BeginVertical)
VANTOR_STATIC_METHOD("BeginVertical", &GUILayout_BeginVertical_content)
VANTOR_STATIC_METHOD("EndVertical", &GUILayout_EndVertical)
VANTOR_STATIC_METHOD("Width", &GUILayout_Width)
VANTOR_STATIC_METHOD("Height", &GUILayout_Height)
VANTOR_STATIC_METHOD("ExpandWidth", &GUILayout_ExpandWidth)
VANTOR_STATIC_METHOD("ExpandHeight", &GUILayout_ExpandHeight)
VANTOR_CLASS_END()
} // namespace kavraengine
