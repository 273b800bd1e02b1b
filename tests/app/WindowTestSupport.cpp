#include "WindowTestSupport.h"

#include "app/EventDispatch.h"
#include "platform/Graphics.h"
#include "platform/flash/ShockwaveFlash.h"

namespace window_test {

using namespace tesmarin::test;

namespace {
ScriptedDialogs* current = nullptr;
}

ScriptedDialogs& Dialogs() {
    return *current;
}

void ResetDialogs() {
    delete current;
    current = new ScriptedDialogs;
    SetUserDialogs(current);
}

Bytes MovieBytes(const MovieSpec& spec) {
    const int frames = spec.frames;
    const int header = spec.headerFrames < 0 ? frames : spec.headerFrames;
    SwfBuilder b(8, {0, spec.width * 20 + spec.extraTwips, 0, spec.height * 20 + spec.extraTwips},
                 spec.frameRate, static_cast<std::uint16_t>(header));
    b.SetBackgroundColor({128, 128, 128});
    b.DefineShape(ShapeDef::Rectangle(1, {0, 400, 0, 400}, FillStyle::Solid({255, 0, 0})));
    b.DefineShape(ShapeDef::Rectangle(2, {0, 400, 0, 400}, FillStyle::Solid({0, 0, 255})));
    b.DefineShape(ShapeDef::Rectangle(3, {0, 400, 0, 400}, FillStyle::Solid({0, 255, 0})));
    for (int k = 0; k < frames; ++k) {
        if (k == 0) {
            b.PlaceObject2(Placement::New(1, 1).At(200, 200));
            b.PlaceObject2(Placement::New(2, 2).At(2000, 1200));
        } else {
            b.PlaceObject2(Placement::Modify(1).At(200 + k * 200, 200));
            b.RemoveObject2(2);
            b.PlaceObject2(Placement::New(2, k % 2 ? 3 : 2).At(2000, 1200));
        }
        b.ShowFrame();
    }
    b.End();
    return b.Build(spec.compression);
}

std::string WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<std::vector<std::uint8_t>> ControlFramesBgr(const std::string& movie, int width,
                                                        int height, int frames) {
    TShockwaveFlash control;
    control.SetBounds(width, height);
    control.SetProperty(flashdispid::Scale, std::wstring(L"exactFit"));
    control.SetProperty(flashdispid::Playing, false);
    control.LoadMovie(0, std::wstring(movie.begin(), movie.end()));
    std::vector<std::vector<std::uint8_t>> out;
    for (int k = 0; k < frames; ++k) {
        control.GotoFrame(k);
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(width, height);
        control.PaintTo(bitmap, 0, 0);
        std::vector<std::uint8_t> frame;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = bitmap.ScanLine(y);
            frame.insert(frame.end(), row, row + width * 3);
        }
        out.push_back(std::move(frame));
    }
    return out;
}

std::uint32_t PixelOf(const std::vector<std::uint8_t>& bgr, int width, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{bgr[at + 2]} << 16) | (std::uint32_t{bgr[at + 1]} << 8) | bgr[at];
}

std::map<std::string, std::function<QObject*()>>& TestClasses() {
    static std::map<std::string, std::function<QObject*()>> classes;
    return classes;
}

}  // namespace window_test
