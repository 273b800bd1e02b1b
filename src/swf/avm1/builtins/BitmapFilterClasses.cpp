// flash.filters.BitmapFilter and the eight kinds the renderer draws. A filter object keeps its
// settings as scripts see them (sizes in pixels, alphas 0..1, colours 0xRRGGBB), held to the
// ranges the reference player holds them to as they are set; arrays are copied in and out, so
// that changing an array read from a filter leaves the filter alone. Angles are kept in radians
// and read in degrees, as the player keeps them: its default of 0.785398163 radians reads
// 44.9999999772279.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/ArrayElements.h"
#include "swf/avm1/builtins/ScriptFilters.h"
#include "swf/render/filters/FilterParams.h"

namespace swf::avm1 {

namespace {

// Each value indexes kNames in FieldName, so the order here must match that table, and SetField
// and GetField switch over every value.
enum class Field : unsigned char {
    Distance,
    Angle,
    Color,
    Alpha,
    HighlightColor,
    HighlightAlpha,
    ShadowColor,
    ShadowAlpha,
    BlurX,
    BlurY,
    Strength,
    Quality,
    Inner,
    Knockout,
    HideObject,
    Type,
    Colors,
    Alphas,
    Ratios,
    MatrixX,
    MatrixY,
    Matrix,
    Divisor,
    Bias,
    PreserveAlpha,
    Clamp
};

// Indexes the table by the enum's value: Field::Clamp, the twenty-sixth value, gives "clamp"; a
// field added to the enum needs its name at the same position.
const char* FieldName(Field f) {
    static constexpr const char* kNames[] = {
        "distance",      "angle",       "color",      "alpha",  "highlightColor", "highlightAlpha",
        "shadowColor",   "shadowAlpha", "blurX",      "blurY",  "strength",       "quality",
        "inner",         "knockout",    "hideObject", "type",   "colors",         "alphas",
        "ratios",        "matrixX",     "matrixY",    "matrix", "divisor",        "bias",
        "preserveAlpha", "clamp"};
    return kNames[static_cast<int>(f)];
}

// Settings of every kind; each kind uses its own fields. The bevel's shadow is `color` and
// `alpha`, as is the convolution's colour for pixels off the edge.
struct Settings {
    // Decides which class slot MakeFilter takes the prototype and constructor from, and which
    // kind-specific fields ParamsOf passes on.
    FilterKind kind = FilterKind::Blur;
    double distance = 4;
    double angle = 0.785398163;  // radians
    std::uint32_t color = 0;
    double alpha = 1;
    std::uint32_t highlightColor = 0xFFFFFF;
    double highlightAlpha = 1;
    double blurX = 4, blurY = 4, strength = 1;
    int quality = 1;
    bool inner = false, knockout = false, hideObject = false;
    std::string type = "inner";
    std::vector<double> colors, alphas, ratios;
    int matrixX = 0, matrixY = 0;
    std::vector<double> matrix;
    double divisor = 1, bias = 0;
    bool preserveAlpha = true, clamp = true;
};

constexpr std::size_t kColorMatrixSize = 20;

// Starts from the member initialisers and changes only what each kind's defaults differ in. The
// colour matrix loop steps by 6 over the 20 entries and sets indices 0, 6, 12 and 18 to 1: row r,
// column r of four rows of five. That gives the identity with zero offsets.
Settings Defaults(FilterKind kind) {
    Settings s;
    s.kind = kind;
    switch (kind) {
        case FilterKind::Glow:
            s.color = 0xFF0000;
            s.blurX = s.blurY = 6;
            s.strength = 2;
            break;
        case FilterKind::Convolution:
            s.alpha = 0;
            break;
        case FilterKind::ColorMatrix:
            s.matrix.assign(kColorMatrixSize, 0);
            for (std::size_t i = 0; i < kColorMatrixSize; i += 6) s.matrix[i] = 1;
            break;
        default:
            break;
    }
    return s;
}

// One row per script class. The constructor sets the fields in `arguments` from its positional
// arguments, and the prototype gets an accessor for each field in `properties`. The two orders can
// differ: DropShadowFilter's quality comes eighth as an argument but fifth on the prototype.
struct ClassDecl {
    const char* name;
    FilterKind kind;
    std::vector<Field> arguments;   // in the constructor's order
    std::vector<Field> properties;  // in the order the prototype gets them
};

// Built once as a function-local static. RegisterClass's constructors keep references to its
// elements, and those stay valid because the vector is never changed after it is built.
const std::vector<ClassDecl>& Classes() {
    using F = Field;
    static const std::vector<ClassDecl> kClasses = {
        {"DropShadowFilter",
         FilterKind::DropShadow,
         {F::Distance, F::Angle, F::Color, F::Alpha, F::BlurX, F::BlurY, F::Strength, F::Quality,
          F::Inner, F::Knockout, F::HideObject},
         {F::Distance, F::Angle, F::Color, F::Alpha, F::Quality, F::Inner, F::Knockout, F::BlurX,
          F::BlurY, F::Strength, F::HideObject}},
        {"BlurFilter",
         FilterKind::Blur,
         {F::BlurX, F::BlurY, F::Quality},
         {F::BlurX, F::BlurY, F::Quality}},
        {"GlowFilter",
         FilterKind::Glow,
         {F::Color, F::Alpha, F::BlurX, F::BlurY, F::Strength, F::Quality, F::Inner, F::Knockout},
         {F::Color, F::Alpha, F::Quality, F::Inner, F::Knockout, F::BlurX, F::BlurY, F::Strength}},
        {"BevelFilter",
         FilterKind::Bevel,
         {F::Distance, F::Angle, F::HighlightColor, F::HighlightAlpha, F::ShadowColor,
          F::ShadowAlpha, F::BlurX, F::BlurY, F::Strength, F::Quality, F::Type, F::Knockout},
         {F::Distance, F::Angle, F::HighlightColor, F::HighlightAlpha, F::ShadowColor,
          F::ShadowAlpha, F::Quality, F::Strength, F::Knockout, F::BlurX, F::BlurY, F::Type}},
        {"GradientGlowFilter",
         FilterKind::GradientGlow,
         {F::Distance, F::Angle, F::Colors, F::Alphas, F::Ratios, F::BlurX, F::BlurY, F::Strength,
          F::Quality, F::Type, F::Knockout},
         {F::Distance, F::Angle, F::Colors, F::Alphas, F::Ratios, F::BlurX, F::BlurY, F::Quality,
          F::Strength, F::Knockout, F::Type}},
        {"GradientBevelFilter",
         FilterKind::GradientBevel,
         {F::Distance, F::Angle, F::Colors, F::Alphas, F::Ratios, F::BlurX, F::BlurY, F::Strength,
          F::Quality, F::Type, F::Knockout},
         {F::Distance, F::Angle, F::Colors, F::Alphas, F::Ratios, F::BlurX, F::BlurY, F::Quality,
          F::Strength, F::Knockout, F::Type}},
        {"ConvolutionFilter",
         FilterKind::Convolution,
         {F::MatrixX, F::MatrixY, F::Matrix, F::Divisor, F::Bias, F::PreserveAlpha, F::Clamp,
          F::Color, F::Alpha},
         {F::MatrixX, F::MatrixY, F::Matrix, F::Divisor, F::Bias, F::PreserveAlpha, F::Clamp,
          F::Color, F::Alpha}},
        {"ColorMatrixFilter", FilterKind::ColorMatrix, {F::Matrix}, {F::Matrix}},
    };
    return kClasses;
}

// Holds the settings natively; scripts reach them only through the prototype's getters and
// setters, which convert on each read and write.
class FilterObject : public Object {
  public:
    FilterObject(Object* prototype, bool caseless, Settings s)
        : Object(prototype, caseless), settings(std::move(s)) {}
    ObjectKind Kind() const override { return ObjectKind::Other; }
    Settings settings;
};

FilterObject* AsFilter(Object* o) {
    return NativeAs<FilterObject>(o);
}

// Reads the class slot that RegisterClass filled for this kind, so it works only after
// RegisterBitmapFilterClasses has run. Every filter made here gets the class's own prototype.
FilterObject* MakeFilter(Runtime& rt, Settings s) {
    const Runtime::BuiltinClass& c = rt.filterClasses[static_cast<std::size_t>(s.kind)];
    auto* f = rt.Make<FilterObject>(c.prototype, rt.Caseless(), std::move(s));
    f->Define("__constructor__", Value(c.constructor), flag::DontEnum);
    return f;
}

// NaN counts as 0; the rest is held to [lo, hi].
double NumberIn(Runtime& rt, const Value& v, double lo, double hi) {
    const double d = rt.ToNumber(v);
    // Infinities clamp to the ends. For [0, 255], Infinity gives 255, while -Infinity and -3 give
    // 0. NaN gives 0, since 0 lies inside every range used here.
    return std::isnan(d) ? std::clamp(0.0, lo, hi) : std::clamp(d, lo, hi);
}

// NaN and both infinities become 0; finite values pass through unbounded, so distance, divisor and
// bias take any finite number.
double Finite(Runtime& rt, const Value& v) {
    const double d = rt.ToNumber(v);
    return std::isfinite(d) ? d : 0;
}

// ToInt32 first, then only the low 24 bits are kept: -1 gives 0xFFFFFF, 0x1FF0000 gives 0xFF0000,
// and anything in the top eight bits is dropped.
std::uint32_t Rgb(Runtime& rt, const Value& v) {
    return static_cast<std::uint32_t>(rt.ToInt32(v)) & 0xFFFFFF;
}

// The elements of an array, each converted; nothing for anything but an array.
template <typename Convert>
std::optional<std::vector<double>> NumberList(Runtime& rt, const Value& v, Convert convert) {
    Object* list = v.AsObject();
    // Anything but an array gives nullopt, so SetField keeps the old list; an empty array gives an
    // empty list, which does replace it.
    if (!list || list->Kind() != ObjectKind::Array) return std::nullopt;
    std::vector<double> out;
    for (const Value& item : ArrayItems(rt, list)) out.push_back(convert(item));
    return out;
}

Value ArrayOf(Runtime& rt, const std::vector<double>& numbers) {
    std::vector<Value> items;
    items.reserve(numbers.size());
    for (double d : numbers) items.emplace_back(d);
    return Value(rt.NewArray(items));
}

Value GetField(Runtime& rt, const Settings& s, Field f) {
    switch (f) {
        case Field::Distance:
            return Value(s.distance);
        case Field::Angle:
            return Value(s.angle * 180 / std::numbers::pi);
        case Field::Color:
        case Field::ShadowColor:
            return Value(static_cast<double>(s.color));
        case Field::Alpha:
        case Field::ShadowAlpha:
            return Value(s.alpha);
        case Field::HighlightColor:
            return Value(static_cast<double>(s.highlightColor));
        case Field::HighlightAlpha:
            return Value(s.highlightAlpha);
        case Field::BlurX:
            return Value(s.blurX);
        case Field::BlurY:
            return Value(s.blurY);
        case Field::Strength:
            return Value(s.strength);
        case Field::Quality:
            return Value(s.quality);
        case Field::Inner:
            return Value(s.inner);
        case Field::Knockout:
            return Value(s.knockout);
        case Field::HideObject:
            return Value(s.hideObject);
        case Field::Type:
            return Value(s.type);
        case Field::Colors:
            return ArrayOf(rt, s.colors);
        case Field::Alphas:
            return ArrayOf(rt, s.alphas);
        case Field::Ratios:
            return ArrayOf(rt, s.ratios);
        case Field::MatrixX:
            return Value(s.matrixX);
        case Field::MatrixY:
            return Value(s.matrixY);
        case Field::Matrix:
            return ArrayOf(rt, s.matrix);
        case Field::Divisor:
            return Value(s.divisor);
        case Field::Bias:
            return Value(s.bias);
        case Field::PreserveAlpha:
            return Value(s.preserveAlpha);
        case Field::Clamp:
            return Value(s.clamp);
    }
    return {};
}

// Converts each value and holds it to its range as it is set, so the getters and ParamsOf only see
// numbers within those ranges.
void SetField(Runtime& rt, Settings& s, Field f, const Value& v) {
    switch (f) {
        case Field::Distance:
            s.distance = Finite(rt, v);
            break;
        case Field::Angle:
            // fmod keeps the sign before the value goes to radians: 370 becomes 10 degrees (about
            // 0.1745 rad), -450 becomes -90 (about -1.5708 rad), and NaN becomes 0.
            s.angle = std::fmod(Finite(rt, v), 360.0) * std::numbers::pi / 180;
            break;
        case Field::Color:
        case Field::ShadowColor:
            s.color = Rgb(rt, v);
            break;
        case Field::Alpha:
        case Field::ShadowAlpha:
            s.alpha = NumberIn(rt, v, 0, 1);
            break;
        case Field::HighlightColor:
            s.highlightColor = Rgb(rt, v);
            break;
        case Field::HighlightAlpha:
            s.highlightAlpha = NumberIn(rt, v, 0, 1);
            break;
        case Field::BlurX:
            s.blurX = NumberIn(rt, v, 0, 255);
            break;
        case Field::BlurY:
            s.blurY = NumberIn(rt, v, 0, 255);
            break;
        case Field::Strength:
            s.strength = NumberIn(rt, v, 0, 255);
            break;
        case Field::Quality:
            // ToInt32 drops the fraction before the clamp: 3.7 gives 3, 20 gives 15, and -1 gives
            // 0.
            s.quality = std::clamp(rt.ToInt32(v), 0, 15);
            break;
        case Field::Inner:
            s.inner = rt.ToBoolean(v);
            break;
        case Field::Knockout:
            s.knockout = rt.ToBoolean(v);
            break;
        case Field::HideObject:
            s.hideObject = rt.ToBoolean(v);
            break;
        case Field::Type: {
            const std::string type = rt.ToString(v);
            // Only these three exact strings are taken; any other, such as "Inner" or "both",
            // leaves the type as it was.
            if (type == "inner" || type == "outer" || type == "full") s.type = type;
            break;
        }
        // Each colour element is cut to 24 bits, each alpha held to [0, 1] and each ratio to [0,
        // 255]. The three lists are kept at whatever lengths the script gives.
        case Field::Colors:
            if (auto list = NumberList(rt, v, [&](const Value& c) { return double(Rgb(rt, c)); }))
                s.colors = std::move(*list);
            break;
        case Field::Alphas:
            if (auto list =
                    NumberList(rt, v, [&](const Value& a) { return NumberIn(rt, a, 0, 1); }))
                s.alphas = std::move(*list);
            break;
        case Field::Ratios:
            if (auto list =
                    NumberList(rt, v, [&](const Value& r) { return NumberIn(rt, r, 0, 255); }))
                s.ratios = std::move(*list);
            break;
        case Field::MatrixX:
            // Kernel sizes are held to 0..15 on their own, apart from the length of the matrix
            // list.
            s.matrixX = std::clamp(rt.ToInt32(v), 0, 15);
            break;
        case Field::MatrixY:
            s.matrixY = std::clamp(rt.ToInt32(v), 0, 15);
            break;
        case Field::Matrix:
            // Each entry goes through Finite. A colour matrix is then padded with zeros or cut to
            // twenty, so 3 entries become those 3 plus 17 zeros, while a convolution kernel keeps
            // its length.
            if (auto list = NumberList(rt, v, [&](const Value& m) { return Finite(rt, m); })) {
                // A colour matrix always has its twenty entries.
                if (s.kind == FilterKind::ColorMatrix) list->resize(kColorMatrixSize, 0);
                s.matrix = std::move(*list);
            }
            break;
        case Field::Divisor:
            s.divisor = Finite(rt, v);
            break;
        case Field::Bias:
            s.bias = Finite(rt, v);
            break;
        case Field::PreserveAlpha:
            s.preserveAlpha = rt.ToBoolean(v);
            break;
        case Field::Clamp:
            s.clamp = rt.ToBoolean(v);
            break;
    }
}

// Shifts and truncating casts split 0xFF8000 into r 0xFF, g 0x80 and b 0x00. The alpha is rounded
// to a byte, so 0.5 becomes lround(127.5) = 128.
Rgba ColorOf(std::uint32_t rgb, double alpha) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(std::lround(alpha * 255))};
}

// The inverse of ColorOf's colour part; callers take the alpha byte separately and divide it by
// 255.
std::uint32_t RgbOf(const Rgba& c) {
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// Fills the renderer's parameters from script settings, the common fields first and then those of
// the kind. quality becomes the pass count, and the colour and its alpha become one Rgba.
FilterParams ParamsOf(const Settings& s) {
    FilterParams p;
    p.kind = s.kind;
    p.blurX = s.blurX;
    p.blurY = s.blurY;
    p.passes = s.quality;
    p.angle = s.angle;
    p.distance = s.distance;
    p.strength = s.strength;
    p.inner = s.inner;
    p.knockout = s.knockout;
    p.color = ColorOf(s.color, s.alpha);
    switch (s.kind) {
        case FilterKind::DropShadow:
            p.compositeSource = !s.hideObject;
            break;
        case FilterKind::Bevel:
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel:
            p.highlight = ColorOf(s.highlightColor, s.highlightAlpha);
            // For these three kinds the type string overrides the inner set above: "inner" gives
            // inner, "full" gives onTop, and "outer" gives neither.
            p.inner = s.type == "inner";
            p.onTop = s.type == "full";
            // Stops pair the three lists by index and end at the shortest: colours of 3, alphas of
            // 2 and ratios of 3 give 2 stops. Ratios are rounded, so 127.5 becomes 128.
            for (std::size_t i = 0;
                 i < std::min({s.colors.size(), s.alphas.size(), s.ratios.size()}); ++i) {
                p.stops.push_back(ColorOf(static_cast<std::uint32_t>(s.colors[i]), s.alphas[i]));
                p.ratios.push_back(static_cast<std::uint8_t>(std::lround(s.ratios[i])));
            }
            break;
        case FilterKind::Convolution:
            p.matrixX = s.matrixX;
            p.matrixY = s.matrixY;
            p.divisor = static_cast<float>(s.divisor);
            p.bias = static_cast<float>(s.bias);
            for (double k : s.matrix) p.kernel.push_back(static_cast<float>(k));
            // Copies the Rgba already made from color and alpha; divisor, bias and the kernel
            // entries are narrowed to float above.
            p.defaultColor = p.color;
            p.clamp = s.clamp;
            p.preserveAlpha = s.preserveAlpha;
            break;
        case FilterKind::ColorMatrix:
            // Copies at most twenty entries; a shorter list leaves the rest of p.matrix as
            // FilterParams starts it.
            for (std::size_t i = 0; i < kColorMatrixSize && i < s.matrix.size(); ++i)
                p.matrix[i] = static_cast<float>(s.matrix[i]);
            break;
        default:
            break;
    }
    return p;
}

// The inverse of ParamsOf, for filters that come from the renderer's list. It starts from the
// kind's defaults, so fields the parameters don't carry keep those defaults. Alphas come back as
// byte/255, so 0.5 set by a script reads 128/255, about 0.50196, after a round trip.
Settings SettingsOf(const FilterParams& p) {
    Settings s = Defaults(p.kind);
    s.blurX = p.blurX;
    s.blurY = p.blurY;
    s.quality = p.passes;
    s.angle = p.angle;
    s.distance = p.distance;
    s.strength = p.strength;
    s.inner = p.inner;
    s.knockout = p.knockout;
    s.color = RgbOf(p.color);
    s.alpha = p.color.a / 255.0;
    switch (p.kind) {
        case FilterKind::DropShadow:
            s.hideObject = !p.compositeSource;
            break;
        case FilterKind::Bevel:
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel:
            s.highlightColor = RgbOf(p.highlight);
            s.highlightAlpha = p.highlight.a / 255.0;
            // onTop is tested first, so parameters with both onTop and inner read as "full".
            s.type = p.onTop ? "full" : (p.inner ? "inner" : "outer");
            // For these kinds the type string carries inner, so the inner field goes back to its
            // default of false.
            s.inner = false;
            // Rebuilds the three lists from stop and ratio pairs, as many as the shorter of the
            // two.
            for (std::size_t i = 0; i < p.stops.size() && i < p.ratios.size(); ++i) {
                s.colors.push_back(RgbOf(p.stops[i]));
                s.alphas.push_back(p.stops[i].a / 255.0);
                s.ratios.push_back(p.ratios[i]);
            }
            break;
        case FilterKind::Convolution:
            s.matrixX = p.matrixX;
            s.matrixY = p.matrixY;
            s.matrix.assign(p.kernel.begin(), p.kernel.end());
            s.divisor = p.divisor;
            s.bias = p.bias;
            s.color = RgbOf(p.defaultColor);
            s.alpha = p.defaultColor.a / 255.0;
            s.clamp = p.clamp;
            s.preserveAlpha = p.preserveAlpha;
            break;
        case FilterKind::ColorMatrix:
            s.matrix.assign(p.matrix.begin(), p.matrix.end());
            break;
        default:
            break;
    }
    return s;
}

// Resets to the kind's defaults, then sets one field per positional argument, up to the shorter of
// the two counts. So new BlurFilter(10) gives blurX 10, blurY 4 and quality 1, and extra arguments
// are ignored.
void Configure(Runtime& rt, Settings& s, const ClassDecl& c, const Args& args) {
    s = Defaults(c.kind);
    for (std::size_t i = 0; i < args.size() && i < c.arguments.size(); ++i)
        SetField(rt, s, c.arguments[i], args[i]);
}

// Builds one filter class: a prototype chained to BitmapFilter's, a constructor, the class slot
// MakeFilter reads, and an accessor per property. It then names the class in the package.
void RegisterClass(Runtime& machine, Object* package, Object* baseProto, const ClassDecl& c) {
    Object* proto = machine.NewObject();
    proto->proto = baseProto;
    FunctionObject* ctor = machine.NewFunction(nullptr, proto);
    // As a class built on BitmapFilter: the prototype names no constructor of its own.
    proto->DeleteOwn("constructor");
    // Run on a plain object (a subclass's super()), it makes that object a filter of this kind
    // and returns it, as `new` returns the filter it makes.
    ctor->construct = [&c, proto](Runtime& rt, Object* self, Args& args) -> Value {
        // Configure resets s to the kind's defaults itself, so the default-constructed Settings
        // here is overwritten in full.
        Settings s;
        Configure(rt, s, c, args);
        // With no object to run on, it makes a new filter. The captured c is an element of
        // Classes()'s static vector.
        if (!self) return Value(MakeFilter(rt, std::move(s)));
        // Otherwise Bind is given self, this class's prototype and the configured settings, so
        // that AsFilter finds the settings on self afterwards.
        rt.Bind<FilterObject>(self, proto, rt.Caseless(), std::move(s));
        return Value(self);
    };
    ctor->constructsExisting = true;
    // The slot, indexed by kind, that MakeFilter reads for every filter of this kind, including
    // clones and filters rebuilt from the renderer's list.
    machine.filterClasses[static_cast<std::size_t>(c.kind)] = {ctor, proto};
    for (Field field : c.properties) {
        // Each property is an accessor on the prototype, defined with no flags. On an object that
        // is not a filter, the getter gives undefined and the setter does nothing.
        Property& p = proto->Define(FieldName(field), Value(), 0);
        p.getter = machine.NewFunction([field](Runtime& rt, Object* self, Args&) -> Value {
            FilterObject* f = AsFilter(self);
            return f ? GetField(rt, f->settings, field) : Value();
        });
        p.setter = machine.NewFunction([field](Runtime& rt, Object* self, Args& args) -> Value {
            if (FilterObject* f = AsFilter(self)) SetField(rt, f->settings, field, Arg(args, 0));
            return {};
        });
    }
    package->Define(c.name, Value(ctor), flag::DontEnum);
}

}  // namespace

// Encodes the settings through ParamsOf into the renderer's Filter; gives null for anything that
// is not a filter object, which SetClipFilters skips.
std::shared_ptr<const Filter> FilterOfScriptObject(Object* object) {
    const FilterObject* f = AsFilter(object);
    if (!f) return nullptr;
    return std::make_shared<const Filter>(EncodeFilter(ParamsOf(f->settings)));
}

// Gives undefined when the filter cannot be decoded; otherwise a new filter whose settings come
// through SettingsOf, rounded as that conversion rounds them.
Value ScriptObjectOfFilter(Runtime& rt, const Filter& filter) {
    const std::optional<FilterParams> params = DecodeFilter(filter);
    if (!params) return {};
    return Value(MakeFilter(rt, SettingsOf(*params)));
}

// Makes a new filter with a copy of the settings through MakeFilter, so its prototype is the
// class's own even when the original's was a subclass's. Gives undefined for anything else.
Value CloneScriptFilter(Runtime& rt, Object* object) {
    const FilterObject* f = AsFilter(object);
    return f ? Value(MakeFilter(rt, f->settings)) : Value();
}

// Makes the BitmapFilter base and puts clone on its prototype, which every kind's prototype chains
// to, then registers each class and returns the base prototype.
Object* RegisterBitmapFilterClasses(Runtime& machine, Object* package) {
    Object* baseProto = machine.NewObject();
    FunctionObject* base = machine.NewFunction(nullptr, baseProto);
    machine.Method(baseProto, "clone", [](Runtime& rt, Object* self, Args&) -> Value {
        return CloneScriptFilter(rt, self);
    });
    package->Define("BitmapFilter", Value(base), flag::DontEnum);
    for (const ClassDecl& c : Classes()) RegisterClass(machine, package, baseProto, c);
    return baseProto;
}

}  // namespace swf::avm1
