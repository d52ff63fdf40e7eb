/*
 * Keeps at most one spinning indicator, owned through s_Indicator: showing creates it, scales it
 * for the main screen and adds it to a parent, and hiding stops it, detaches it and drops the
 * pointer.
 */
#include "Classes/UI/ActivityIndicator.h"

#include <memory>

#include "Platform/Host/Window.h"

namespace
{
std::shared_ptr<ActivityIndicator> s_Indicator;
} // namespace

ActivityIndicator::ActivityIndicator(int style) : View(CGRect{0.0, 0.0, 20.0, 20.0}), m_Style(style) {}

ActivityIndicator* ActivityIndicator::Instance()
{
    return s_Indicator.get();
}

void ActivityIndicator::show(View& parent)
{
    m_Parent = &parent;
    // Adds the shared pointer rather than this, so s_Indicator must be set before show is called.
    parent.AddSubview(s_Indicator);
    startAnimating();
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    CGRect frame = GetFrame();
    const CGRect& bounds = m_Parent->GetBounds();
    // A 20 by 20 indicator in a 320 by 480 parent lands at 150, 230.
    SetFrame(CGRect{bounds.width / 2.0 - frame.width / 2.0, bounds.height / 2.0 - frame.height / 2.0,
                    frame.width, frame.height});
}

void KavraShowActivityIndicator(View& parent, int style)
{
    if (s_Indicator || style < 0)
        return;
    s_Indicator = std::make_shared<ActivityIndicator>(style);
    s_Indicator->SetContentScaleFactor(HostMainScreenScale());
    s_Indicator->show(parent);
}

void KavraHideActivityIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->stopAnimating();
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}
