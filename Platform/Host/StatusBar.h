#pragma once

// The application's status bar: its orientation (the interface orientation, 1 to 4 as the platform's
// interface orientations), whether it is hidden, its style (0 default, 1 light). Main thread only.

struct StatusBar
{
    int orientation = 1;
    bool hidden = false;
    int style = 0;

    static StatusBar& Shared();
};

// The application's setStatusBarOrientation: values outside 1 to 4 are ignored.
void SetStatusBarOrientation(int orientation);

// The height of the status bar's frame in points: 20, or 0 while it is hidden.
double StatusBarFrameHeight();
