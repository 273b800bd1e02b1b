#include "app/FlashControlHost.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/EventDispatch.h"

namespace {

// Larger pictures are not drawn on screen: a broken header must not make the window try to
// allocate gigabytes on every repaint.
constexpr qint64 kMaxScreenPixels = qint64{8192} * 8192;

}  // namespace

FlashControlHost::FlashControlHost(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    playTimer_.setTimerType(Qt::PreciseTimer);
    connect(&playTimer_, &QTimer::timeout, this, [this] { Dispatch([this] { PlayTick(); }); });
}

void FlashControlHost::SetProperty(DISPID id, const OleVariant& value) {
    control_.SetProperty(id, value);
    update();
}

void FlashControlHost::LoadMovie(int layer, const std::wstring& path) {
    control_.LoadMovie(layer, path);
    // Asked often enough to play every frame on time: the control works out from its clock
    // which frames are due.
    const double rate = std::max(control_.Movie()->header.frameRate, 1.0);
    playTimer_.start(std::clamp(static_cast<int>(500.0 / rate), 4, 50));
    update();
}

void FlashControlHost::Play() {
    control_.Play();
}

void FlashControlHost::Stop() {
    control_.Stop();
}

int FlashControlHost::CurrentFrame() const {
    return control_.CurrentFrame();
}

void FlashControlHost::SetFrameNum(int frame) {
    control_.SetProperty(flashdispid::FrameNum, frame);
    update();
}

void FlashControlHost::GotoFrame(int frame) {
    control_.GotoFrame(frame);
    update();
}

void FlashControlHost::PaintTo(TCanvas& canvas, int x, int y) {
    control_.SetBounds(width(), height());
    control_.PaintTo(canvas, x, y);
    // A capture of the whole picture in the screen's own form is what the next repaint would
    // draw: keeping it halves the drawing of a conversion run, which repaints every frame.
    const TBitmap& bitmap = canvas.Bitmap();
    const bool screenForm = bitmap.PixelFormat() == pf32bit || bitmap.PixelFormat() == pfDevice;
    if (x != 0 || y != 0 || !screenForm || bitmap.Width() != width() ||
        bitmap.Height() != height() || devicePixelRatioF() != 1.0 ||
        qint64{bitmap.Width()} * bitmap.Height() > kMaxScreenPixels)
        return;
    if (screen_.size() != size()) screen_ = QImage(size(), QImage::Format_RGB32);
    if (screen_.isNull()) return;
    CopyRows(bitmap);
    screen_.setDevicePixelRatio(1.0);
    screenVersion_ = control_.PictureVersion();
}

void FlashControlHost::CopyRows(const TBitmap& bitmap) {
    // The bitmap's rows run bottom-up; the image's top-down.
    const auto rowBytes = static_cast<std::size_t>(bitmap.Width()) * 4;
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(screen_.scanLine(y), bitmap.ScanLine(y), rowBytes);
}

void FlashControlHost::PlayTick() {
    control_.DispatchTimer();
    if (control_.PictureVersion() != screenVersion_) update();
}

void FlashControlHost::DrawForScreen(int width, int height, qreal ratio) {
    if (picture_.Width() != width || picture_.Height() != height) {
        picture_.SetPixelFormat(pf32bit);
        picture_.SetSize(width, height);
    }
    if (screen_.width() != width || screen_.height() != height)
        screen_ = QImage(width, height, QImage::Format_RGB32);
    if (screen_.isNull()) throw std::bad_alloc();  // QImage reports no memory as a null image
    control_.SetBounds(width, height);
    control_.PaintTo(picture_, 0, 0);
    control_.SetBounds(this->width(), this->height());
    CopyRows(picture_);
    screen_.setDevicePixelRatio(ratio);
    screenVersion_ = control_.PictureVersion();
    ++screenPictures_;
}

void FlashControlHost::paintEvent(QPaintEvent*) {
    Dispatch([this] {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        const int width = static_cast<int>(std::lround(this->width() * ratio));
        const int height = static_cast<int>(std::lround(this->height() * ratio));
        if (width <= 0 || height <= 0 || qint64{width} * height > kMaxScreenPixels) {
            painter.fillRect(rect(), palette().window());
            return;
        }
        if (control_.PictureVersion() != screenVersion_ || screen_.width() != width ||
            screen_.height() != height || screen_.devicePixelRatio() != ratio) {
            try {
                DrawForScreen(width, height, ratio);
            } catch (const std::bad_alloc&) {
                // Said once would be said again by every repaint: the area stays empty instead.
                screen_ = QImage();
                painter.fillRect(rect(), palette().window());
                return;
            }
        }
        painter.drawImage(QPointF(0, 0), screen_);
    });
}

void FlashControlHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    control_.SetBounds(width(), height());
}
