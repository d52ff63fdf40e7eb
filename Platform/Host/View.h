#pragma once

// Views in place of the phone's: a rectangle tree with bounds, frame, transform and content scale, whose
// layer has the pixel size bounds x scale. Superviews hold their subviews (as the platform retains
// them); a view knows its superview without holding it. Layout runs only when asked (LayoutSubviews or
// LayoutIfNeeded); nothing draws. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/Geometry.h"

// The layer a view draws into: its class (the view class's layer class) and pixel size.
struct HostLayer
{
    // "CALayer", "CAEAGLLayer" or "CAMetalLayer".
    std::string className = "CALayer";
    double boundsWidth = 0.0;
    double boundsHeight = 0.0;
    double contentsScale = 1.0;
    // Metal layers only (MetalLayer.h hands out the drawables). The drawable size follows the layer's
    // pixel size while it is 0.
    double drawableWidth = 0.0;
    double drawableHeight = 0.0;
    bool framebufferOnly = true;
    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t pixelFormat = 80;
    bool hasDevice = false;
    // OpenGL ES layers: opacity and the drawable's properties (retained backing, RGB565 instead of
    // RGBA8), and the frames presented from its drawable.
    bool opaque = false;
    bool retainedBacking = false;
    bool colorFormatRGB565 = false;
    int presentedFrames = 0;

    // Pixels: bounds x scale, truncated.
    int GetPixelWidth() const { return int(boundsWidth * contentsScale); }
    int GetPixelHeight() const { return int(boundsHeight * contentsScale); }
};

// The platform's touch event; its contents come with the touch input.
struct HostTouchEvent;

// Autoresizing mask bits.
enum : unsigned
{
    kViewAutoresizingFlexibleWidth = 2,
    kViewAutoresizingFlexibleHeight = 16,
};

class View
{
public:
    explicit View(const CGRect& frame = CGRect(), const char* layerClassName = "CALayer");
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const CGRect& GetBounds() const { return m_Bounds; }
    // Keeps the centre; subviews with flexible width or height follow the size change.
    void SetBounds(const CGRect& bounds);
    CGRect GetFrame() const;
    // The frame of an untransformed view: bounds size and centre from it.
    void SetFrame(const CGRect& frame);
    const CGAffineTransform& GetTransform() const { return m_Transform; }
    void SetTransform(const CGAffineTransform& transform) { m_Transform = transform; }
    double GetContentScaleFactor() const { return m_Layer.contentsScale; }
    void SetContentScaleFactor(double scale);
    unsigned GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool GetAutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool on) { m_AutoresizesSubviews = on; }
    void SetMultipleTouchEnabled(bool on) { m_MultipleTouch = on; }
    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetExclusiveTouch(bool on) { m_ExclusiveTouch = on; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    // Accessibility element with the direct-interaction trait.
    void SetAllowsDirectInteraction(bool on) { m_DirectInteraction = on; }
    bool AllowsDirectInteraction() const { return m_DirectInteraction; }
    // A hidden view keeps its place in the tree and its frame; it only stops being shown.
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }

    // The layer's background colour (r, g, b, a).
    void SetBackgroundColor(float red, float green, float blue, float alpha);
    const float* GetBackgroundColor() const { return m_Layer.backgroundColor; }

    HostLayer& layer() { return m_Layer; }
    const HostLayer& layer() const { return m_Layer; }

    View* GetSuperview() const { return m_Superview; }
    const std::vector<std::shared_ptr<View>>& GetSubviews() const { return m_Subviews; }
    // Moves the view here (on top) from any other superview.
    void AddSubview(const std::shared_ptr<View>& view);
    void BringSubviewToFront(const View* view);
    void RemoveFromSuperview();

    virtual void LayoutSubviews() {}
    void SetNeedsLayout() { m_NeedsLayout = true; }
    void LayoutIfNeeded();

    // Touches delivered to the view (the event is the platform's).
    virtual void TouchesBegan(const HostTouchEvent* event) { (void)event; }
    virtual void TouchesMoved(const HostTouchEvent* event) { (void)event; }
    virtual void TouchesEnded(const HostTouchEvent* event) { (void)event; }
    virtual void TouchesCancelled(const HostTouchEvent* event) { (void)event; }

    // The platform's view animations switch (on at start).
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

private:
    void SizeChanged(double oldWidth, double oldHeight);

    CGRect m_Bounds;
    double m_CenterX = 0.0;
    double m_CenterY = 0.0;
    CGAffineTransform m_Transform;
    HostLayer m_Layer;
    unsigned m_AutoresizingMask = 0;
    bool m_AutoresizesSubviews = true;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_DirectInteraction = false;
    bool m_Hidden = false;
    bool m_NeedsLayout = true;
    View* m_Superview = nullptr;
    std::vector<std::shared_ptr<View>> m_Subviews;
};

// An image read from the bundle; only its file is kept (nothing decodes it on this host).
struct HostImage
{
    std::string path;
};
// Null when the path is empty or names no file.
std::shared_ptr<HostImage> HostImageWithContentsOfFile(const std::string& path);

class ImageView : public View
{
public:
    explicit ImageView(const CGRect& frame = CGRect()) : View(frame) {}
    explicit ImageView(std::shared_ptr<HostImage> image);
    const std::shared_ptr<HostImage>& GetImage() const { return m_Image; }
    void SetImage(std::shared_ptr<HostImage> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<HostImage> m_Image;
};

// Layer transactions: the host applies every change at once, so begin and commit do nothing.
struct HostTransaction
{
    static void Begin() {}
    static void Commit() {}
};
