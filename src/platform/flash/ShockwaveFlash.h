// The Flash player control: a movie loaded from a file, played by the engine's timeline and
// painted by its renderer. Properties are written by DISPID as the host writes them through the
// dispatch interface; the methods are those of IShockwaveFlash that the player window calls.
// Frame numbers are 0-based.
//
// Failures (a file that cannot be loaded, a refused property write) raise EOleException.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Graphics.h"
#include "platform/flash/OleError.h"
#include "swf/Movie.h"
#include "swf/RenderTarget.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace flashdispid {
constexpr DISPID Loop = 106;
constexpr DISPID FrameNum = 107;
constexpr DISPID BackgroundColor = 123;
constexpr DISPID Playing = 125;
constexpr DISPID Menu = 135;
constexpr DISPID Scale = 137;
}  // namespace flashdispid

class TShockwaveFlash {
  public:
    // Seconds from any fixed origin; playback is paced by it.
    using Clock = std::function<double()>;

    TShockwaveFlash();
    explicit TShockwaveFlash(Clock clock);
    ~TShockwaveFlash();
    TShockwaveFlash(const TShockwaveFlash&) = delete;
    TShockwaveFlash& operator=(const TShockwaveFlash&) = delete;

    // The control's client size in pixels, which the host's alignment decides.
    void SetBounds(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Property put by DISPID: Loop (106), FrameNum (107), BackgroundColor (123, 0xRRGGBB or -1
    // for the movie's own), Playing (125), Menu (135), Scale (137: "showAll", "noBorder",
    // "exactFit", "noScale"). Unknown DISPIDs, values of the wrong type and unknown scale
    // names are refused.
    void SetProperty(DISPID id, const OleVariant& value);

    // Loads the movie at `path` into layer 0 (the only layer supported) and shows its first
    // frame; playback then follows the Playing property.
    void LoadMovie(int layer, const std::wstring& path);
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Plays the frames that came due on the clock since the last call. The host calls it from
    // its event loop, as the reference control plays on its own timer messages: nothing moves
    // between calls, so a conversion run that dispatches nothing sees only the frames it asks
    // for.
    void DispatchTimer();
    int CurrentFrame() const;
    // Grows whenever the picture the control shows may have changed (a frame played or sought,
    // a movie loaded, a drawing property set), so that a host repaints only when it must: nested
    // clips go on moving while the root timeline stands still.
    std::uint64_t PictureVersion() const { return pictureVersion_; }
    // On return, that frame is shown (clamped to the movie's last frame).
    void GotoFrame(int frame);

    // Paints the shown frame at the control's size into the bitmap with its top-left corner at
    // (x, y), clipped to the bitmap; any pixel format.
    void PaintTo(TBitmap& bitmap, int x, int y);
    void PaintTo(TCanvas& canvas, int x, int y) { PaintTo(canvas.Bitmap(), x, y); }

    // Drawing quality; High unless changed.
    void SetQuality(swf::RenderQuality quality) { quality_ = quality; }
    const swf::Movie* Movie() const { return player_ ? &player_->GetMovie() : nullptr; }
    // The loaded movie, for hosts that play it again alongside (the converter's sound).
    std::shared_ptr<const swf::Movie> SharedMovie() const { return movie_; }

  private:
    [[noreturn]] void Refuse(HRESULT code, const std::string& text) const;
    void Render(const swf::RenderTarget& target);

    Clock clock_;
    int width_ = 0;
    int height_ = 0;
    bool loop_ = true;
    bool menu_ = true;
    bool playing_ = true;
    std::int32_t background_ = -1;
    swf::ScaleMode scale_ = swf::ScaleMode::ShowAll;
    swf::RenderQuality quality_ = swf::RenderQuality::High;
    std::shared_ptr<const swf::Movie> movie_;
    std::unique_ptr<swf::TimelinePlayer> player_;
    swf::Renderer renderer_;
    TBitmap scratch_;  // for targets the renderer cannot draw into directly
    double playStart_ = 0;
    std::uint64_t ticksPlayed_ = 0;
    std::uint64_t pictureVersion_ = 0;
};
