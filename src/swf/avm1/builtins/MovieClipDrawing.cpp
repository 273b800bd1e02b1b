// MovieClip.prototype's drawing API (beginFill, lineStyle, moveTo, lineTo, curveTo, ...).
// Scripts speak in pixels; the drawing is kept in twips.
#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/DrawingShape.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/builtins/BitmapDataObject.h"

namespace swf::avm1 {

namespace {

DrawingShape* DrawingOf(Runtime& rt, Object* self) {
    ClipObject* clip = AsClip(self);
    return clip && rt.host ? rt.host->Drawing(*clip) : nullptr;
}

// A script's pixel coordinate in twips; NaN counts as 0, as the reference's conversion does.
std::int32_t Twips(Runtime& rt, const Value& v) {
    const double px = rt.ToNumber(v);
    if (std::isnan(px)) return 0;
    return static_cast<std::int32_t>(
        std::clamp(std::round(px * kTwipsPerPixel), -2147483648.0, 2147483647.0));
}

std::uint8_t AlphaByte(Runtime& rt, const Value& v) {
    if (v.IsUndefined()) return 255;
    const double percent = rt.ToNumber(v);
    if (std::isnan(percent)) return 0;
    return static_cast<std::uint8_t>(std::lround(std::clamp(percent, 0.0, 100.0) * 2.55));
}

Rgba Colour(Runtime& rt, const Value& rgb, const Value& alpha) {
    const auto n = static_cast<std::uint32_t>(rt.ToInt32(rgb));
    return {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n), AlphaByte(rt, alpha)};
}

double Number(Runtime& rt, Object* o, const char* name) {
    const double v = rt.ToNumber(rt.Get(o, name));
    return std::isfinite(v) ? v : 0;
}

// The gradient matrix scripts give, in pixels, mapped to the twips of the drawing. Three forms:
// a box {matrixType: "box", x, y, w, h, r}, a flash.geom-style {a, b, c, d, tx, ty}, and the
// older 3x3 {a, b, d, e, g, h}.
Matrix ScriptGradientMatrix(Runtime& rt, const Value& v) {
    Matrix m;
    Object* o = v.AsObject();
    if (!o) return m;
    // Pixels per unit of the gradient square, which spans -16384..16384 twips.
    constexpr double kSquare = 32768 / kTwipsPerPixel;
    if (rt.ToString(rt.Get(o, "matrixType")) == "box") {
        const double w = Number(rt, o, "w"), h = Number(rt, o, "h"), r = Number(rt, o, "r");
        m.a = std::cos(r) * w / kSquare;
        m.b = std::sin(r) * h / kSquare;
        m.c = -std::sin(r) * w / kSquare;
        m.d = std::cos(r) * h / kSquare;
        m.tx = (Number(rt, o, "x") + w / 2) * kTwipsPerPixel;
        m.ty = (Number(rt, o, "y") + h / 2) * kTwipsPerPixel;
        return m;
    }
    m.a = Number(rt, o, "a");
    m.b = Number(rt, o, "b");
    if (rt.Has(o, "tx")) {
        m.c = Number(rt, o, "c");
        m.d = Number(rt, o, "d");
        m.tx = Number(rt, o, "tx") * kTwipsPerPixel;
        m.ty = Number(rt, o, "ty") * kTwipsPerPixel;
    } else {
        m.c = Number(rt, o, "d");
        m.d = Number(rt, o, "e");
        m.tx = Number(rt, o, "g") * kTwipsPerPixel;
        m.ty = Number(rt, o, "h") * kTwipsPerPixel;
    }
    return m;
}

// The gradient matrix as the fill keeps it: scale and skew in 16.16 fixed point, as a shape's
// gradient would store them (a box 200 pixels wide turned 45 degrees has 5656 / 65536, not
// 5656.85 / 65536, which moves a radial ramp's rim 180 pixels out by 0.026 pixels).
Matrix GradientMatrix(Runtime& rt, const Value& v) {
    Matrix m = ScriptGradientMatrix(rt, v);
    for (double* e : {&m.a, &m.b, &m.c, &m.d}) *e = FixedPoint16(*e);
    return m;
}

// beginGradientFill's and lineGradientStyle's arguments: (type, colors, alphas, ratios, matrix,
// spreadMethod, interpolationMethod, focalPointRatio). Nothing when they do not describe one:
// fewer than five or more than eight arguments, a type other than "linear" or "radial" (case
// matters), arrays of different lengths, or a ratio that is not 0..255 once cut to a whole
// number (-0.99 and 255.9 pass, -1 and 256 do not).
std::optional<FillStyle> GradientFill(Runtime& rt, const Args& args) {
    constexpr std::size_t kMostArguments = 8;
    if (args.size() < 5 || args.size() > kMostArguments) return std::nullopt;
    FillStyle fill;
    const std::string type = rt.ToString(args[0]);
    if (type == "linear")
        fill.type = FillStyle::Type::Linear;
    else if (type == "radial")
        fill.type = FillStyle::Type::Radial;
    else
        return std::nullopt;
    Object* colors = args[1].AsObject();
    Object* alphas = args[2].AsObject();
    Object* ratios = args[3].AsObject();
    if (!colors || !alphas || !ratios) return std::nullopt;
    const double count = rt.ToNumber(rt.Get(colors, "length"));
    if (!(count >= 1) || rt.ToNumber(rt.Get(alphas, "length")) != count ||
        rt.ToNumber(rt.Get(ratios, "length")) != count) {
        return std::nullopt;
    }
    constexpr double kMaxStops = 15;
    const int stops = static_cast<int>(std::min(count, kMaxStops));
    for (int i = 0; i < stops; ++i) {
        const std::string key = std::to_string(i);
        GradientStop stop;
        stop.color = Colour(rt, rt.Get(colors, key), rt.Get(alphas, key));
        const double ratio = rt.ToNumber(rt.Get(ratios, key));
        const double whole = std::isnan(ratio) ? 0 : std::trunc(ratio);
        if (whole < 0 || whole > 255) return std::nullopt;
        stop.ratio = static_cast<std::uint8_t>(whole);
        fill.gradient.stops.push_back(stop);
    }
    fill.matrix = GradientMatrix(rt, args[4]);
    const std::string spread = rt.ToString(Arg(args, 5));
    if (spread == "reflect")
        fill.gradient.spread = Gradient::Spread::Reflect;
    else if (spread == "repeat")
        fill.gradient.spread = Gradient::Spread::Repeat;
    fill.gradient.linearRgb = rt.ToString(Arg(args, 6)) == "linearRGB";
    if (fill.type == FillStyle::Type::Radial && args.size() > 7) {
        const double focal = rt.ToNumber(args[7]);
        if (std::isfinite(focal) && focal != 0) {
            fill.type = FillStyle::Type::Focal;
            fill.gradient.focalPoint = std::clamp(focal, -1.0, 1.0);
        }
    }
    return fill;
}

// lineStyle(thickness, rgb, alpha, pixelHinting, noScale, capsStyle, jointStyle, miterLimit);
// no thickness turns lines off.
std::optional<LineStyle> LineFromArgs(Runtime& rt, const Args& args) {
    if (args.empty() || args[0].IsUndefined()) return std::nullopt;
    const double thickness = rt.ToNumber(args[0]);
    if (std::isnan(thickness)) return std::nullopt;
    LineStyle line;
    constexpr double kMaxThickness = 255;  // pixels
    line.width = static_cast<std::uint16_t>(
        std::lround(std::clamp(thickness, 0.0, kMaxThickness) * kTwipsPerPixel));
    line.color = Colour(rt, Arg(args, 1), Arg(args, 2));
    const std::string scale = rt.ToString(Arg(args, 4));
    line.noHScale = scale == "none" || scale == "horizontal";
    line.noVScale = scale == "none" || scale == "vertical";
    const std::string caps = rt.ToString(Arg(args, 5));
    line.startCap = line.endCap = caps == "none"     ? LineStyle::Cap::None
                                  : caps == "square" ? LineStyle::Cap::Square
                                                     : LineStyle::Cap::Round;
    const std::string joint = rt.ToString(Arg(args, 6));
    line.join = joint == "miter"   ? LineStyle::Join::Miter
                : joint == "bevel" ? LineStyle::Join::Bevel
                                   : LineStyle::Join::Round;
    if (args.size() > 7) {
        const double limit = rt.ToNumber(args[7]);
        if (std::isfinite(limit)) line.miterLimit = std::clamp(limit, 1.0, 255.0);
    }
    return line;
}

}  // namespace

void RegisterMovieClipDrawing(Runtime& machine) {
    Object* proto = machine.movieClipProto;
    machine.Method(proto, "beginFill", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        if (!d) return {};
        if (args.empty() || args[0].IsNullish()) {
            d->EndFill();
            return {};
        }
        FillStyle fill;
        fill.color = Colour(rt, args[0], Arg(args, 1));
        d->BeginFill(fill);
        return {};
    });
    machine.Method(proto, "beginGradientFill", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        if (!d) return {};
        // Without a type the fill ends; any other call that describes no gradient is ignored
        // and the fill in force stays.
        if (auto fill = GradientFill(rt, args))
            d->BeginFill(*fill);
        else if (args.empty() || args[0].IsUndefined())
            d->EndFill();
        return {};
    });
    // beginBitmapFill(bitmap, matrix, repeat, smoothing): the bitmap's pixels, following it,
    // placed by the matrix (pixels to pixels), tiled unless repeat is false.
    machine.Method(proto, "beginBitmapFill", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        BitmapDataObject* bitmap = AsBitmapData(Arg(args, 0).AsObject());
        if (!d) return {};
        const DecodedImage* image = bitmap ? bitmap->Snapshot() : nullptr;
        if (!image) {
            d->EndFill();
            return {};
        }
        FillStyle fill;
        fill.type = FillStyle::Type::Bitmap;
        fill.pixels = image;
        fill.repeating = args.size() < 3 || rt.ToBoolean(args[2]);
        fill.smoothed = rt.ToBoolean(Arg(args, 3));
        if (Object* m = Arg(args, 1).AsObject()) {
            fill.matrix.a = Number(rt, m, "a");
            fill.matrix.b = Number(rt, m, "b");
            fill.matrix.c = Number(rt, m, "c");
            fill.matrix.d = Number(rt, m, "d");
            fill.matrix.tx = Number(rt, m, "tx");
            fill.matrix.ty = Number(rt, m, "ty");
        }
        // Bitmap pixels to the drawing's twips.
        Matrix toTwips;
        toTwips.a = toTwips.d = kTwipsPerPixel;
        fill.matrix = toTwips * fill.matrix;
        d->BeginFill(fill);
        return {};
    });
    machine.Method(proto, "endFill", [](Runtime& rt, Object* self, Args&) -> Value {
        if (DrawingShape* d = DrawingOf(rt, self)) d->EndFill();
        return {};
    });
    machine.Method(proto, "lineStyle", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (DrawingShape* d = DrawingOf(rt, self)) d->SetLineStyle(LineFromArgs(rt, args));
        return {};
    });
    machine.Method(proto, "lineGradientStyle", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        if (!d) return {};
        if (auto fill = GradientFill(rt, args)) d->SetLineFill(*fill);
        return {};
    });
    machine.Method(proto, "moveTo", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        if (d && args.size() >= 2) d->MoveTo(Twips(rt, args[0]), Twips(rt, args[1]));
        return {};
    });
    machine.Method(proto, "lineTo", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        if (d && args.size() >= 2) d->LineTo(Twips(rt, args[0]), Twips(rt, args[1]));
        return {};
    });
    machine.Method(proto, "curveTo", [](Runtime& rt, Object* self, Args& args) -> Value {
        DrawingShape* d = DrawingOf(rt, self);
        if (d && args.size() >= 4)
            d->CurveTo(Twips(rt, args[0]), Twips(rt, args[1]), Twips(rt, args[2]),
                       Twips(rt, args[3]));
        return {};
    });
    machine.Method(proto, "clear", [](Runtime& rt, Object* self, Args&) -> Value {
        if (DrawingShape* d = DrawingOf(rt, self)) d->Clear();
        return {};
    });
}

}  // namespace swf::avm1
