// Hosts the Flash player control in the window: the widget covers the control's area, plays the
// movie at its own frame rate by calling the control's timer from a Qt timer, and shows the
// control's picture, repainting only when that picture changed. On a screen with a device pixel
// ratio above 1 the picture is drawn at the screen's own resolution, so it stays sharp, while the
// control keeps its size in device-independent pixels for everything else (capture included).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/flash/ShockwaveFlash.h"

class FlashControlHost : public QWidget {
  public:
    explicit FlashControlHost(QWidget* parent);

    // The control's interface, as the window calls it; frame numbers from 0.
    void SetProperty(DISPID id, const OleVariant& value);
    void LoadMovie(int layer, const std::wstring& path);
    void Play();
    void Stop();
    int CurrentFrame() const;
    void SetFrameNum(int frame);
    void GotoFrame(int frame);
    // Paints the shown frame at the control's size with its top-left corner at (x, y).
    void PaintTo(TCanvas& canvas, int x, int y);

    bool IsPlaying() const { return control_.IsPlaying(); }
    std::uint64_t PictureVersion() const { return control_.PictureVersion(); }
    // Pictures drawn for the screen so far (captures kept for it not counted), for tests of the
    // repaint rule.
    std::uint64_t ScreenPictures() const { return screenPictures_; }
    // The picture last drawn for the screen, at the screen's resolution.
    const QImage& ScreenImage() const { return screen_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlayTick();
    void DrawForScreen(int width, int height, qreal ratio);
    void CopyRows(const TBitmap& bitmap);

    TShockwaveFlash control_;
    QTimer playTimer_;
    TBitmap picture_;  // the control's picture at the screen's resolution, reused
    QImage screen_;
    std::uint64_t screenVersion_ = ~std::uint64_t{0};
    std::uint64_t screenPictures_ = 0;
};
