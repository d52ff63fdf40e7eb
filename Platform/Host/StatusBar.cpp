#include "Platform/Host/StatusBar.h"

StatusBar& StatusBar::Shared()
{
    static StatusBar s_StatusBar;
    return s_StatusBar;
}

void SetStatusBarOrientation(int orientation)
{
    if (orientation >= 1 && orientation <= 4)
        StatusBar::Shared().orientation = orientation;
}

double StatusBarFrameHeight()
{
    return StatusBar::Shared().hidden ? 0.0 : 20.0;
}
