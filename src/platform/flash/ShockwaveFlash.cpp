/*
 * Implements a Flash control on top of a timeline player and renderer. LoadMovie reads a movie
 * file and creates the player. SetProperty routes dispatch property puts to fields or to Play,
 * Stop and GotoFrame, and DispatchTimer advances the player by the frames the injected clock says
 * are due. Each change that can alter the picture increments pictureVersion_. PaintTo renders
 * straight into the caller's bitmap when the picture fits and the format is 24- or 32-bit;
 * otherwise it renders into a 32-bit scratch bitmap and copies from it.
 */
#include "platform/flash/ShockwaveFlash.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/PixelCopy.h"

namespace {

// The source named in every EOleException that Refuse throws.
const char* const kSource = "ShockwaveFlash.ShockwaveFlash";

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Lower(const std::wstring& text) {
    std::string out;
    // Characters from 128 up become '?', so names containing them never match the ASCII keywords
    // they are compared with.
    for (wchar_t c : text) out.push_back(static_cast<char>(std::tolower(c < 128 ? c : '?')));
    return out;
}

// File names are UTF-8 on this platform whatever the locale says, so the wide path is encoded
// here rather than through the locale's conversion, which fails for any non-ASCII name under
// the "C" locale.
std::filesystem::path PathOf(const std::wstring& path) {
    std::string bytes;
    for (wchar_t wide : path) {
        const auto c = static_cast<std::uint32_t>(wide);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Example: U+00E9 gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

}  // namespace

TShockwaveFlash::TShockwaveFlash() : TShockwaveFlash(SteadySeconds) {}

TShockwaveFlash::TShockwaveFlash(Clock clock) : clock_(std::move(clock)) {}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::SetBounds(int width, int height) {
    // Negative sizes clamp to 0, which makes PaintTo draw nothing.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

// Always throws; the conversion lambdas in SetProperty rely on this, so none of their paths falls
// off the end.
void TShockwaveFlash::Refuse(HRESULT code, const std::string& text) const {
    throw EOleException(text, code, kSource);
}

void TShockwaveFlash::SetProperty(DISPID id, const OleVariant& value) {
    auto asBool = [&] {
        if (const bool* b = std::get_if<bool>(&value)) return *b;
        if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return *i != 0;
        Refuse(olestatus::TypeMismatch, "Type mismatch.");
    };
    auto asInt = [&] {
        if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return *i;
        // True becomes -1, the OLE value of VARIANT_TRUE.
        if (const bool* b = std::get_if<bool>(&value)) return *b ? -1 : 0;
        Refuse(olestatus::TypeMismatch, "Type mismatch.");
    };
    switch (id) {
        case flashdispid::Loop:
            loop_ = asBool();
            // A loaded player takes the setting at once; LoadMovie copies it into each new player.
            if (player_) player_->loop = loop_;
            return;
        case flashdispid::Menu:
            menu_ = asBool();
            return;
        case flashdispid::BackgroundColor:
            // Stored as given; Render applies it only when it is 0 or more, so a negative value
            // keeps the movie's own background.
            background_ = asInt();
            ++pictureVersion_;
            return;
        case flashdispid::Playing:
            asBool() ? Play() : Stop();
            return;
        case flashdispid::FrameNum:
            GotoFrame(asInt());
            return;
        case flashdispid::Scale: {
            const std::wstring* text = std::get_if<std::wstring>(&value);
            if (!text) Refuse(olestatus::TypeMismatch, "Type mismatch.");
            // Names are matched case-insensitively; an unknown name is refused before
            // pictureVersion_ changes.
            const std::string name = Lower(*text);
            if (name == "showall")
                scale_ = swf::ScaleMode::ShowAll;
            else if (name == "noborder")
                scale_ = swf::ScaleMode::NoBorder;
            else if (name == "exactfit")
                scale_ = swf::ScaleMode::ExactFit;
            else if (name == "noscale")
                scale_ = swf::ScaleMode::NoScale;
            else
                Refuse(olestatus::InvalidArg, "The parameter is incorrect.");
            ++pictureVersion_;
            return;
        }
        default:
            Refuse(olestatus::MemberNotFound, "Member not found.");
    }
}

void TShockwaveFlash::LoadMovie(int layer, const std::wstring& path) {
    if (layer != 0)
        Refuse(olestatus::InvalidArg,
               "Loading a movie into a layer other than 0 is not supported.");
    const std::filesystem::path file = PathOf(path);
    std::shared_ptr<const swf::Movie> movie;
    // std::bad_alloc is caught before std::exception, from which it derives; either way the throw
    // leaves player_ and movie_ as they were.
    try {
        movie = swf::LoadMovieFile(file);
    } catch (const std::bad_alloc&) {
        Refuse(olestatus::Fail, "Not enough memory to load the movie \"" + file.string() + "\".");
    } catch (const std::exception& e) {
        Refuse(olestatus::Fail, std::string("Cannot load the movie: ") + e.what());
    }
    player_ = std::make_unique<swf::TimelinePlayer>(movie);
    movie_ = std::move(movie);
    player_->loop = loop_;
    // A new movie starts its timing from now, with no ticks played.
    playStart_ = clock_();
    ticksPlayed_ = 0;
    ++pictureVersion_;
}

void TShockwaveFlash::Play() {
    // When already playing, the timing is kept, so repeated puts of Playing do not restart it.
    if (playing_) return;
    playing_ = true;
    playStart_ = clock_();
    ticksPlayed_ = 0;
}

void TShockwaveFlash::Stop() {
    playing_ = false;
}

void TShockwaveFlash::DispatchTimer() {
    if (!playing_ || !player_) return;
    // Rates under one frame per second (0 included) play at one.
    const double rate = std::max(player_->GetMovie().header.frameRate, 1.0);
    // Example: at 12 frames per second, 2.5 s after playStart_ gives due = 30; with 25 ticks
    // already played, 5 ticks run.
    const double due = std::floor((clock_() - playStart_) * rate);
    if (due <= static_cast<double>(ticksPlayed_)) return;
    // After a long stall the movie skips ahead by at most a few seconds of frames.
    const auto target = static_cast<std::uint64_t>(due);
    // At 12 frames per second at most 49 ticks run; ticksPlayed_ still jumps to target, so skipped
    // frames are never played later.
    const std::uint64_t maxSteps = static_cast<std::uint64_t>(rate * 4) + 1;
    std::uint64_t steps = target - ticksPlayed_;
    if (steps > maxSteps) steps = maxSteps;
    for (std::uint64_t i = 0; i < steps; ++i) player_->Tick();
    ticksPlayed_ = target;
    ++pictureVersion_;
}

int TShockwaveFlash::CurrentFrame() const {
    if (!player_) return 0;
    return static_cast<int>(player_->CurrentFrame());
}

void TShockwaveFlash::GotoFrame(int frame) {
    if (!player_) return;
    // Negative frames clamp to 0, and the timing restarts so the timer counts from the jump.
    player_->GotoFrame(static_cast<std::uint32_t>(std::max(frame, 0)));
    playStart_ = clock_();
    ticksPlayed_ = 0;
    ++pictureVersion_;
}

void TShockwaveFlash::Render(const swf::RenderTarget& target) {
    // Without a movie the picture is white over a default-constructed stage rectangle, unless
    // background_ is 0 or more.
    swf::Rgba background{255, 255, 255, 255};
    swf::Rect stage;
    if (player_) {
        background = player_->GetMovie().background;
        stage = player_->GetMovie().header.stage;
    }
    // background_ holds 0x00RRGGBB; for 0xFF8000 this gives red 255, green 128 and blue 0.
    if (background_ >= 0)
        background = {static_cast<std::uint8_t>(background_ >> 16),
                      static_cast<std::uint8_t>(background_ >> 8),
                      static_cast<std::uint8_t>(background_), 255};
    // An empty display list, built once and shared by every call that paints without a movie.
    static const swf::DisplayList kNothing;
    if (!player_) {
        renderer_.Render(kNothing, stage, background, target, scale_, quality_);
        return;
    }
    renderer_.Render(player_->Stage(), stage, background, target, scale_, quality_,
                     player_->stageDrawing.get(), player_->rootMatrix, player_->rootColorTransform);
}

void TShockwaveFlash::PaintTo(TBitmap& bitmap, int x, int y) {
    if (width_ <= 0 || height_ <= 0) return;
    const TPixelFormat format = bitmap.PixelFormat();
    const bool direct32 = format == pf32bit || format == pfDevice;
    const bool whollyInside =
        x >= 0 && y >= 0 && x + width_ <= bitmap.Width() && y + height_ <= bitmap.Height();
    // Fast path: the renderer writes straight into the bitmap's rows starting at (x, y), with no
    // intermediate copy.
    if (whollyInside && (direct32 || format == pf24bit)) {
        const int bytesPerPixel = direct32 ? 4 : 3;
        swf::RenderTarget target;
        target.topRow = bitmap.ScanLine(y) + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
        target.width = width_;
        target.height = height_;
        target.stride = -bitmap.Stride();
        target.layout = direct32 ? swf::PixelLayout::Bgra32 : swf::PixelLayout::Bgr24;
        Render(target);
        return;
    }
    // Clipped or in another format: drawn at full size, then copied as the format needs.
    if (scratch_.Width() != width_ || scratch_.Height() != height_ ||
        scratch_.PixelFormat() != pf32bit) {
        scratch_.SetPixelFormat(pf32bit);
        scratch_.SetSize(width_, height_);
    }
    swf::RenderTarget target;
    target.topRow = scratch_.ScanLine(0);
    target.width = width_;
    target.height = height_;
    target.stride = -scratch_.Stride();
    target.layout = swf::PixelLayout::Bgra32;
    Render(target);
    // CopyPixels clips to the bitmap and converts to its format; the two rectangles are the same
    // size, so no scaling happens. With x = -10, the first 10 scratch columns are not copied.
    CopyPixels(bitmap, Rect(x, y, x + width_, y + height_), scratch_, Rect(0, 0, width_, height_));
}
