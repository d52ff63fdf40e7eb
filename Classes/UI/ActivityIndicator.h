#pragma once

// The spinning indicator on the splash view while the engine loads. Main thread only.

#include "Platform/Host/View.h"

class ActivityIndicator : public View
{
public:
    // style: the platform's indicator style, passed on unchanged.
    explicit ActivityIndicator(int style);
    // The one indicator, or null.
    static ActivityIndicator* Instance();

    void show(View& parent);
    // Centred on the parent.
    void LayoutSubviews() override;
    int style() const { return m_Style; }
    bool isAnimating() const { return m_Animating; }
    void startAnimating() { m_Animating = true; }
    void stopAnimating() { m_Animating = false; }

private:
    View* m_Parent = nullptr;
    int m_Style;
    bool m_Animating = false;
};

// Nothing when an indicator exists or the style is negative.
void KavraShowActivityIndicator(View& parent, int style);
void KavraHideActivityIndicator();
