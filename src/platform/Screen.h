// The size of the screen the program shows its window on. Components only read it; the window
// layer, which knows the real screen, reports it once it is up. Until then (and for good when
// there is no screen at all, as in a command-line run) it is a full-HD screen.
#pragma once

struct TScreenSize {
    int Width;
    int Height;
};

TScreenSize ScreenSize();
void SetScreenSize(int width, int height);
