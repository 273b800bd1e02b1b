#include "platform/Screen.h"

namespace {

// The size assumed while no window layer has reported a screen.
constexpr TScreenSize kNoScreen{1920, 1080};

TScreenSize reportedScreen = kNoScreen;

}  // namespace

TScreenSize ScreenSize() {
    return reportedScreen;
}

void SetScreenSize(int width, int height) {
    // A screen without pixels is no screen; keep the assumed size then.
    reportedScreen = (width > 0 && height > 0) ? TScreenSize{width, height} : kNoScreen;
}
