#pragma once

// The UI kit's components: managed script classes of the image "KavraUiKit.dll" (global managed
// namespace). Rectangles, widgets, sprites, atlases, textures, panels, the UI root and the anchor.
//
//   UIRectBase   four anchors (left, right, bottom, top), each a target transform, a fraction of the
//                target's side and an offset in units; applied on enable, at ResetAndUpdateAnchors and
//                every late update in the "every frame" mode.
//   UIRect       alpha: a rect's final alpha is its own alpha times the nearest ancestor rect's.
//   UIWidget     colour, pivot, size (ints, at least 2), depth, corners, collider fitting, pixel-perfect
//                sizing and the kept aspect ratio.
//   UISpriteBase simple, sliced, tiled and filled sprites; UISprite takes its sprite from an atlas.
//   UIAtlas      a texture and its table of named sprite rectangles.
//   UITexture    a widget drawing a whole texture (or a UV rectangle of it).
//   UIPanel      draws the widgets below it (in depth order) and clips them to its region.
//   UIRoot       scales the UI so that a camera of orthographic size 1 shows manualHeight units.
//   UIAnchor     puts its object on a side or corner of a container or of the UI camera's view.
//
// Widgets and panels keep what they draw in native records (their geometry and the panel's batches)
// through a native pointer field; every managed reference the kit keeps lives in managed lists.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace uikit
{
inline constexpr const char* kImageName = "KavraUiKit.dll";
// The kit's classes live in the global managed namespace.
inline constexpr const char* kNamespace = "";

// The smallest width and height of a widget.
inline constexpr int32_t kMinimumSize = 2;
// The UI root's default height in units.
inline constexpr int32_t kDefaultManualHeight = 768;

enum class AnchorUpdate : int32_t
{
    OnEnable = 0,
    OnUpdate = 1, // every frame, in late update
};

enum class Pivot : int32_t
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};

enum class AspectRatioSource : int32_t
{
    Free = 0,
    BasedOnWidth = 1,
    BasedOnHeight = 2,
};

enum class SpriteType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};

enum class FillDirection : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};

enum class Clipping : int32_t
{
    None = 0,
    HardClip = 1,
    SoftClip = 2, // accepted; clips hard
};

// The nine sides and corners of UIAnchor.
enum class AnchorSide : int32_t
{
    BottomLeft = 0,
    Left = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    Center = 8,
};

// One anchor of a rect: the target (none: the anchor is off), the fraction of the target's extent
// (0 its left or bottom side, 1 its right or top side) and an offset in units.
struct AnchorPoint : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnchorPoint);
    vantor::Ref<kavraengine::Transform> target;
    float relative;
    int32_t absolute;
};

struct UIRectBase : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIRectBase);
    // Stored.
    vantor::Ref<AnchorPoint> leftAnchor;
    vantor::Ref<AnchorPoint> rightAnchor;
    vantor::Ref<AnchorPoint> bottomAnchor;
    vantor::Ref<AnchorPoint> topAnchor;
    AnchorUpdate updateAnchors;
    // Run time.
    uint32_t m_Order;     // creation order, for ties of depth
    int32_t m_AlphaFrame; // the frame stamp of m_FinalAlpha
    float m_FinalAlpha;
    bool m_Started;
    // The nearest rect above, as found at the kit's hierarchy stamp m_ParentStamp.
    vantor::Ref<UIRectBase> m_Parent;
    uint32_t m_ParentStamp;

    // Applies the anchors at once.
    void ResetAndUpdateAnchors();
    bool IsAnchored();
};

struct UIRect : UIRectBase
{
    VANTOR_DECLARE_CLASS(UIRect);

    // The rect's own alpha (a widget's colour alpha, a panel's alpha).
    float GetAlpha();
    void SetAlpha(float value);
    // Own alpha times the nearest ancestor rect's final alpha.
    float GetFinalAlpha();
};

struct UIAtlas;
struct UIPanel;

struct UIWidget : UIRect
{
    VANTOR_DECLARE_CLASS(UIWidget);
    // Stored.
    kavraengine::Color mColor;
    Pivot mPivot;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mDepth;
    bool autoResizeBoxCollider;
    AspectRatioSource keepAspectRatio;
    float aspectRatio;
    // Run time: the panel it draws in and its native geometry record.
    vantor::Ref<UIPanel> m_Panel;
    void* m_Geometry;
    bool m_Changed;

    void SetColor(kavraengine::Color color);
    kavraengine::Color GetColor() { return mColor; }
    void SetPivot(Pivot pivot);
    void SetWidth(int32_t width);
    int32_t GetWidth() { return mWidth; }
    void SetHeight(int32_t height);
    int32_t GetHeight() { return mHeight; }
    // Both sides at once (the kept aspect ratio does not apply); NaN and sizes below 2 give 2.
    void SetDimensions(float width, float height);
    void SetDepth(int32_t depth);
    int32_t GetDepth() { return mDepth; }
    void SetKeepAspectRatio(AspectRatioSource source);
    // The pivot as a fraction of the rectangle (0, 0 bottom left).
    kavraengine::Vector2 GetPivotOffset();
    // Bottom left, top left, top right, bottom right, in the widget's local space.
    void GetLocalCorners(kavraengine::Vector3 (&corners)[4]);
    void GetWorldCorners(kavraengine::Vector3 (&corners)[4]);
    void ResizeCollider();
    void MakePixelPerfect();
    void MarkAsChanged();
};

struct UISpriteBase : UIWidget
{
    VANTOR_DECLARE_CLASS(UISpriteBase);
    // Stored.
    SpriteType mType;
    FillDirection mFillDirection;
    float mFillAmount;
    bool mInvert;

    void SetType(SpriteType type);
    void SetFillDirection(FillDirection direction);
    void SetInvert(bool invert);
    void SetFillAmount(float amount);
    float GetFillAmount() { return mFillAmount; }
};

// One sprite of an atlas: its rectangle in texture pixels (x, y from the texture's top left), its
// borders (slicing) and its padding (trimmed transparent edges), in pixels.
struct UISpriteData : vantor::Object
{
    VANTOR_DECLARE_CLASS(UISpriteData);
    vantor::Ref<vantor::ManagedString> name;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t borderLeft;
    int32_t borderRight;
    int32_t borderTop;
    int32_t borderBottom;
    int32_t paddingLeft;
    int32_t paddingRight;
    int32_t paddingTop;
    int32_t paddingBottom;
};

struct UIAtlas : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIAtlas);
    vantor::Ref<kavraengine::Texture2D> texture;
    vantor::Ref<vantor::List<vantor::Ref<UISpriteData>>> sprites;

    // The sprite names in stored order (a new list).
    vantor::List<vantor::Ref<vantor::ManagedString>>* GetSpriteList();
    // The first sprite with that name (ordinal comparison), or null.
    UISpriteData* GetSprite(vantor::ManagedString* name);
};

struct UISprite : UISpriteBase
{
    VANTOR_DECLARE_CLASS(UISprite);
    vantor::Ref<UIAtlas> mAtlas;
    vantor::Ref<vantor::ManagedString> mSpriteName;

    void SetAtlas(UIAtlas* atlas);
    UIAtlas* GetAtlas() { return mAtlas.Get(); }
    void SetSpriteName(vantor::ManagedString* name);
    vantor::ManagedString* GetSpriteName() { return mSpriteName.Get(); }
};

struct UITexture : UIWidget
{
    VANTOR_DECLARE_CLASS(UITexture);
    vantor::Ref<kavraengine::Texture> mTexture;
    kavraengine::Rect mRect; // UV rectangle

    void SetMainTexture(kavraengine::Texture* texture);
    kavraengine::Texture* GetMainTexture() { return mTexture.Get(); }
    void SetUVRect(kavraengine::Rect rect);
};

struct UIPanel : UIRect
{
    VANTOR_DECLARE_CLASS(UIPanel);
    // Stored.
    float mAlpha;
    int32_t mDepth;
    Clipping mClipping;
    kavraengine::Vector4 mClipRange; // centre x, y and size x, y of the base clip region
    kavraengine::Vector2 mClipOffset;
    // Run time: the widgets drawing in it and its native batches.
    vantor::Ref<vantor::List<vantor::Ref<UIWidget>>> m_Widgets;
    void* m_Draw;

    void SetDepth(int32_t depth);
    int32_t GetDepth() { return mDepth; }
    void SetClipping(Clipping clipping);
    Clipping GetClipping() { return mClipping; }
    void SetBaseClipRegion(kavraengine::Vector4 region);
    kavraengine::Vector4 GetBaseClipRegion() { return mClipRange; }
    void SetClipOffset(kavraengine::Vector2 offset);
    kavraengine::Vector2 GetClipOffset() { return mClipOffset; }
    bool IsClipped() { return mClipping != Clipping::None; }
    // The clip size when clipping, else the screen in UI units.
    kavraengine::Vector2 GetViewSize();
};

struct UIRoot : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIRoot);
    int32_t manualHeight;
    int32_t m_AppliedScreenHeight;
    int32_t m_AppliedManualHeight;

    // manualHeight / the screen height.
    float GetPixelSizeAdjustment();
    // The height in use (768 in place of a stored one that is 0 or less).
    int32_t GetActiveHeight();
    void UpdateScale();
};

struct UIAnchor : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIAnchor);
    AnchorSide side;
    kavraengine::Vector2 relativeOffset;
    kavraengine::Vector2 pixelOffset;
    vantor::Ref<kavraengine::GameObject> container;
    bool runOnlyOnce;

    void Apply();
};

// Hands the image over to RegisterManagedImages; true once handed over. Linking the kit does it before
// main; calling it names the library so that a static link keeps it.
bool HandOverUiKitImage();
} // namespace uikit

VANTOR_DECLARE_ENUM(uikit::AnchorUpdate);
VANTOR_DECLARE_ENUM(uikit::Pivot);
VANTOR_DECLARE_ENUM(uikit::AspectRatioSource);
VANTOR_DECLARE_ENUM(uikit::SpriteType);
VANTOR_DECLARE_ENUM(uikit::FillDirection);
VANTOR_DECLARE_ENUM(uikit::Clipping);
VANTOR_DECLARE_ENUM(uikit::AnchorSide);
