#pragma once

// KavraEngine.GUILayoutUtility: the automatic GUI layout's service. Each script instance and each window
// keeps a layout cache (its tree of the last layout event) under its ID; the layout event rebuilds the tree
// from the callback's calls and runs the layout passes after it, the other events hand the recorded
// rectangles out in the same order. KavraEngine.GUILayout holds the layout controls built on it. The space
// style is one style made on first use whose entries the passes treat as spaces (no margins, no
// neighbours).

#include <cstdint>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct Texture;

struct GUILayoutUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUILayoutUtility);

    // One script instance's or window's tree: the root group, the open groups (innermost last) and the
    // group of its windows.
    struct LayoutCache : vantor::Object
    {
        VANTOR_DECLARE_CLASS(LayoutCache);
        vantor::Ref<GUILayoutGroup> topLevel;
        vantor::Ref<vantor::List<vantor::Ref<GUILayoutGroup>>> layoutGroups;
        vantor::Ref<GUILayoutGroup> windows;

        static LayoutCache* New();
        void Construct();
        // The class library's stack: popping an empty one raises System.InvalidOperationException.
        void PushGroup(GUILayoutGroup* group);
        GUILayoutGroup* PopGroup();
        GUILayoutGroup* PeekGroup();
    };
    using CacheMap = vantor::Dictionary<int32_t, vantor::Ref<LayoutCache>>;

    static vantor::Ref<CacheMap> storedLayouts;
    static vantor::Ref<CacheMap> storedWindows;
    static vantor::Ref<LayoutCache> current;
    static Rect kDummyRect;
    static vantor::Ref<GUIStyle> spaceStyleCache;

    // Made once; its stretchWidth is cleared on every read.
    static GUIStyle* get_spaceStyle();
    // Whether the style is the space style (by reference; false before it exists).
    static bool IsSpaceStyle(const GUIStyle* style)
    {
        return style != nullptr && style == spaceStyleCache.ptr;
    }

    static LayoutCache* SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutOptions* options);

    static Rect GetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static Rect GetRect(float width, float height, GUIStyle* style, GUILayoutOptions* options);
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                          GUILayoutOptions* options);

    static void Layout();
    static void LayoutFromEditorWindow();
    static void LayoutFreeGroup(GUILayoutGroup* toplevel);
    static void LayoutSingleGroup(GUILayoutGroup* i);

    // The group class or one of its subclasses; another type raises System.ArgumentException.
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, GUILayoutOptions* options, vantor::Class* layoutType);
    static GUILayoutGroup* EndLayoutGroup();
    static GUILayoutGroup* CreateGUILayoutGroupInstanceOfType(vantor::Class* layoutType);

    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect r);

private:
    static CacheMap* Stored(bool isWindow);
    static void BeginTree(LayoutCache* cache, GUILayoutGroup* layoutRoot);
};

struct GUILayout : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUILayout);

    static void Label(Texture* image, GUILayoutOptions* options);
    static void Label(vantor::ManagedString* text, GUILayoutOptions* options);
    static void Label(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static bool Button(vantor::ManagedString* text, GUILayoutOptions* options);
    static bool Button(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static void Space(float pixels);
    static void FlexibleSpace();
    static void BeginHorizontal(GUILayoutOptions* options);
    static void BeginHorizontal(GUIStyle* style, GUILayoutOptions* options);
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static void EndHorizontal();
    static void BeginVertical(GUILayoutOptions* options);
    static void BeginVertical(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static void EndVertical();
    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);
    static GUILayoutOption* ExpandWidth(bool expand);
    static GUILayoutOption* ExpandHeight(bool expand);
};
} // namespace kavraengine
