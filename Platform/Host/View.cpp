#include "Platform/Host/View.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
bool s_AnimationsEnabled = true;
} // namespace

HostAffineTransform HostAffineTransform::Rotation(double radians)
{
    HostAffineTransform t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

HostAffineTransform HostAffineTransform::Concat(const HostAffineTransform& o) const
{
    HostAffineTransform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = tx * o.a + ty * o.c + o.tx;
    r.ty = tx * o.b + ty * o.d + o.ty;
    return r;
}

HostAffineTransform HostAffineTransform::Invert() const
{
    double determinant = a * d - b * c;
    if (determinant == 0.0)
        return HostAffineTransform();
    HostAffineTransform r;
    r.a = d / determinant;
    r.b = -b / determinant;
    r.c = -c / determinant;
    r.d = a / determinant;
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

View::View(const HostRect& frame, const char* layerClassName)
{
    m_Layer.className = layerClassName != nullptr ? layerClassName : "CALayer";
    SetFrame(frame);
}

View::~View()
{
    for (const std::shared_ptr<View>& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

void View::SetBounds(const HostRect& bounds)
{
    double oldWidth = m_Bounds.width;
    double oldHeight = m_Bounds.height;
    m_Bounds = bounds;
    m_Layer.boundsWidth = bounds.width;
    m_Layer.boundsHeight = bounds.height;
    if (oldWidth != bounds.width || oldHeight != bounds.height)
        SizeChanged(oldWidth, oldHeight);
}

HostRect View::GetFrame() const
{
    double width = std::fabs(m_Transform.a * m_Bounds.width) + std::fabs(m_Transform.c * m_Bounds.height);
    double height = std::fabs(m_Transform.b * m_Bounds.width) + std::fabs(m_Transform.d * m_Bounds.height);
    return HostRect{m_CenterX - width / 2.0, m_CenterY - height / 2.0, width, height};
}

void View::SetFrame(const HostRect& frame)
{
    m_CenterX = frame.x + frame.width / 2.0;
    m_CenterY = frame.y + frame.height / 2.0;
    SetBounds(HostRect{m_Bounds.x, m_Bounds.y, frame.width, frame.height});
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
    double dw = m_Bounds.width - oldWidth;
    double dh = m_Bounds.height - oldHeight;
    for (const std::shared_ptr<View>& subview : m_Subviews)
    {
        unsigned mask = subview->m_AutoresizingMask;
        if ((mask & (kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight)) == 0)
            continue;
        HostRect frame = subview->GetFrame();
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
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return nullptr;
    auto image = std::make_shared<HostImage>();
    image->path = path;
    return image;
}

ImageView::ImageView(std::shared_ptr<HostImage> image) : m_Image(std::move(image)) {}
