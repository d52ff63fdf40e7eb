/*
 * Keeps a tree of rectangles in which a view's position is stored as a centre plus bounds, and the
 * frame is worked out from these on request. Size changes pass through SetBounds, which copies the
 * size to the layer and lets SizeChanged mark layout as due and resize flexible subviews,
 * recursing through their SetFrame. Layout itself waits for LayoutIfNeeded. Ownership runs down
 * the tree by shared_ptr while the link up is a raw pointer, so adding, removing and destroying
 * must keep both sides in step.
 */
#include "Platform/Host/View.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
bool s_AnimationsEnabled = true;
} // namespace

View::View(const CGRect& frame, const char* layerClassName)
{
    m_Layer.className = layerClassName != nullptr ? layerClassName : "CALayer";
    SetFrame(frame);
}

View::~View()
{
    // Subviews may outlive this view through other holders, so their raw back pointer must not be
    // left dangling.
    for (const std::shared_ptr<View>& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

void View::SetBackgroundColor(float red, float green, float blue, float alpha)
{
    m_Layer.backgroundColor[0] = red;
    m_Layer.backgroundColor[1] = green;
    m_Layer.backgroundColor[2] = blue;
    m_Layer.backgroundColor[3] = alpha;
}

void View::SetBounds(const CGRect& bounds)
{
    double oldWidth = m_Bounds.width;
    double oldHeight = m_Bounds.height;
    m_Bounds = bounds;
    m_Layer.boundsWidth = bounds.width;
    m_Layer.boundsHeight = bounds.height;
    // A change of origin alone neither marks layout nor touches the subviews.
    if (oldWidth != bounds.width || oldHeight != bounds.height)
        SizeChanged(oldWidth, oldHeight);
}

CGRect View::GetFrame() const
{
    // Bounding box of the transformed bounds about the centre: 320 x 480 at centre (160, 240)
    // under a quarter turn (a = d = 0, b = 1, c = -1) gives 480 x 320 at (-80, 80).
    double width = std::fabs(m_Transform.a * m_Bounds.width) + std::fabs(m_Transform.c * m_Bounds.height);
    double height = std::fabs(m_Transform.b * m_Bounds.width) + std::fabs(m_Transform.d * m_Bounds.height);
    return CGRect{m_CenterX - width / 2.0, m_CenterY - height / 2.0, width, height};
}

void View::SetFrame(const CGRect& frame)
{
    m_CenterX = frame.x + frame.width / 2.0;
    m_CenterY = frame.y + frame.height / 2.0;
    SetBounds(CGRect{m_Bounds.x, m_Bounds.y, frame.width, frame.height});
}

void View::SetContentScaleFactor(double scale)
{
    m_Layer.contentsScale = scale;
}

void View::SizeChanged(double oldWidth, double oldHeight)
{
    m_NeedsLayout = true;
    if (!m_AutoresizesSubviews)
        return;
    // A flexible side takes the whole change: when this view goes from 320 to 480 wide, a 300 wide
    // subview becomes 460 and keeps its x. Shrinking stops at 0.
    double dw = m_Bounds.width - oldWidth;
    double dh = m_Bounds.height - oldHeight;
    for (const std::shared_ptr<View>& subview : m_Subviews)
    {
        unsigned mask = subview->m_AutoresizingMask;
        if ((mask & (kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight)) == 0)
            continue;
        CGRect frame = subview->GetFrame();
        if (mask & kViewAutoresizingFlexibleWidth)
            frame.width = std::max(0.0, frame.width + dw);
        if (mask & kViewAutoresizingFlexibleHeight)
            frame.height = std::max(0.0, frame.height + dh);
        subview->SetFrame(frame);
    }
}

void View::AddSubview(const std::shared_ptr<View>& view)
{
    if (!view || view.get() == this)
        return;
    // The argument may be a reference to the very list entry that RemoveFromSuperview erases, so a
    // copy holds the view. Adding a view again to the same superview moves it to the top.
    std::shared_ptr<View> keep = view;
    keep->RemoveFromSuperview();
    keep->m_Superview = this;
    m_Subviews.push_back(keep);
}

void View::BringSubviewToFront(const View* view)
{
    auto found = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                              [view](const std::shared_ptr<View>& subview) { return subview.get() == view; });
    if (found == m_Subviews.end())
        return;
    std::shared_ptr<View> keep = *found;
    m_Subviews.erase(found);
    m_Subviews.push_back(keep);
}

void View::RemoveFromSuperview()
{
    View* superview = m_Superview;
    if (superview == nullptr)
        return;
    m_Superview = nullptr;
    auto found = std::find_if(superview->m_Subviews.begin(), superview->m_Subviews.end(),
                              [this](const std::shared_ptr<View>& subview) { return subview.get() == this; });
    if (found == superview->m_Subviews.end())
        return;
    // The superview's reference may be the last one: it goes after the list no longer names it.
    std::shared_ptr<View> keep = std::move(*found);
    superview->m_Subviews.erase(found);
}

void View::LayoutIfNeeded()
{
    if (!m_NeedsLayout)
        return;
    // Cleared before the call, so a SetNeedsLayout made inside LayoutSubviews stays pending for
    // the next LayoutIfNeeded.
    m_NeedsLayout = false;
    LayoutSubviews();
}

void View::SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool View::AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

std::shared_ptr<HostImage> HostImageWithContentsOfFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return nullptr;
    auto image = std::make_shared<HostImage>();
    image->path = path;
    return image;
}

ImageView::ImageView(std::shared_ptr<HostImage> image) : m_Image(std::move(image)) {}
