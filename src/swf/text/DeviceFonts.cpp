/*
 * Finds system fonts through fontconfig and serves their glyphs, read with FreeType, as movie
 * shapes for device text. FindDeviceFont caches one face per family, bold and italic. Open builds
 * a family list for fontconfig and loads the best match. DeviceFace loads each glyph unscaled on
 * first request, turns its outline into quadratic edges through the OutlineSink callbacks, and
 * keeps it. Every FreeType call runs under one process-wide lock, which FindDeviceFont takes only
 * after its own cache lock. DeviceFaceFor looks for a system font only when a movie font has
 * character codes but no outlines.
 */
#include "swf/text/DeviceFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace swf {

namespace {

// Outline callbacks collect the glyph's contours in font units, y pointing down as in a movie.
struct OutlineSink {
    // The layer that receives the edges, owned by Load.
    ShapeLayer* layer;
    // Pen position: each edge starts here, and MoveTo sets it for a new contour.
    std::int32_t x = 0, y = 0;

    // A straight segment gets its midpoint as control point; a line from (0,0) to (10,4) gets
    // control (5,2). Each edge has fill0 set to 1, the index of the layer's one fill added in
    // Load.
    void Edge(std::int32_t cx, std::int32_t cy, std::int32_t tx, std::int32_t ty, bool curve) {
        ShapeEdge e;
        e.x0 = x;
        e.y0 = y;
        e.cx = curve ? cx : (x + tx) / 2;
        e.cy = curve ? cy : (y + ty) / 2;
        e.x1 = tx;
        e.y1 = ty;
        e.curve = curve;
        e.fill0 = 1;
        layer->edges.push_back(e);
        x = tx;
        y = ty;
    }
};

OutlineSink& Sink(void* user) {
    return *static_cast<OutlineSink*>(user);
}
std::int32_t X(const FT_Vector* v) {
    return static_cast<std::int32_t>(v->x);
}
std::int32_t Y(const FT_Vector* v) {
    // Font units have y pointing up; negating y gives the movie's downward axis.
    return -static_cast<std::int32_t>(v->y);
}

int MoveTo(const FT_Vector* to, void* user) {
    Sink(user).x = X(to);
    Sink(user).y = Y(to);
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    // The control point passed here is unused, because Edge takes the midpoint for lines.
    Sink(user).Edge(0, 0, X(to), Y(to), false);
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Sink(user).Edge(X(control), Y(control), X(to), Y(to), true);
    return 0;
}
// Cubic segments (CFF faces) become two quadratic ones, split at the middle.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    OutlineSink& s = Sink(user);
    struct P {
        double x, y;
    };
    // Halves the cubic at its middle: m is the curve's point at t = 0.5, and p01/p012 and p123/p23
    // are the control points of the two cubic halves.
    auto mid = [](P a, P b) { return P{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const P p0{double(s.x), double(s.y)}, p1{double(X(c1)), double(Y(c1))},
        p2{double(X(c2)), double(Y(c2))}, p3{double(X(to)), double(Y(to))};
    const P p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    const P p012 = mid(p01, p12), p123 = mid(p12, p23), m = mid(p012, p123);
    // Each half's quadratic control point: (3 (c1 + c2) - (start + end)) / 4.
    auto control = [](P a, P c, P d, P b) {
        return P{(3 * (c.x + d.x) - (a.x + b.x)) / 4, (3 * (c.y + d.y) - (a.y + b.y)) / 4};
    };
    // Coordinates are rounded to the nearest whole font unit.
    auto i32 = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    const P q1 = control(p0, p01, p012, m), q2 = control(m, p123, p23, p3);
    s.Edge(i32(q1.x), i32(q1.y), i32(m.x), i32(m.y), true);
    // The second half ends exactly at `to`, unrounded, so the pen lands on the contour's own
    // point.
    s.Edge(i32(q2.x), i32(q2.y), X(to), Y(to), true);
    return 0;
}

// One FreeType library for the process; FreeType faces are not safe to share between threads,
// so every use of a face holds this lock.
std::mutex& FreeTypeLock() {
    // A function-local static, created once on first use.
    static std::mutex lock;
    return lock;
}

FT_Library Library() {
    // Initialised once. A failed init leaves null, which Open checks before any face is opened.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

class DeviceFace : public FontFace {
  public:
    explicit DeviceFace(FT_Face face) : face_(face) {
        // Falls back to 2048 units per em when the face reports none.
        em_ = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        // The reference player's device text uses the Windows metrics of the face.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Without an OS/2 table, or with zero ascent and descent in it, FreeType's ascender and
        // descender are used; the descender is negative, hence the sign.
        if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            ascent_ = os2->usWinAscent;
            descent_ = os2->usWinDescent;
        } else {
            ascent_ = face->ascender;
            descent_ = -face->descender;
        }
    }
    // The face is owned and freed here, which is why copying is deleted.
    ~DeviceFace() override { FT_Done_Face(face_); }
    DeviceFace(const DeviceFace&) = delete;
    DeviceFace& operator=(const DeviceFace&) = delete;

    double EmSquare() const override { return em_; }
    double Ascent() const override { return ascent_; }
    double Descent() const override { return descent_; }

    // Looks up the glyph cache under the FreeType lock and loads a glyph on first request. Entries
    // are never erased, so the returned outline pointer lasts as long as the face. A character the
    // face lacks gives a null outline and an advance of 0.
    Glyph Find(char32_t c) const override {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        auto it = glyphs_.find(c);
        if (it == glyphs_.end()) it = glyphs_.emplace(c, Load(c)).first;
        const Entry& e = *it->second;
        return {e.found ? &e.outline : nullptr, e.advance};
    }

    // Kerning in unscaled font units; a face without kerning data, or a failed lookup, gives 0.
    double Kerning(char32_t left, char32_t right) const override {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (!FT_HAS_KERNING(face_)) return 0;
        FT_Vector k{};
        if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right),
                           FT_KERNING_UNSCALED, &k) != 0)
            return 0;
        return static_cast<double>(k.x);
    }

  private:
    struct Entry {
        ShapeGeometry outline;
        double advance = 0;
        bool found = false;
    };

    // Loads the glyph in font units without hinting, so it matches EmSquare(). A missing character
    // or a failed load gives an entry with found false.
    std::unique_ptr<Entry> Load(char32_t c) const {
        auto e = std::make_unique<Entry>();
        const FT_UInt index = FT_Get_Char_Index(face_, c);
        if (index == 0 ||
            FT_Load_Glyph(face_, index,
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return e;
        e->found = true;
        e->advance = static_cast<double>(face_->glyph->metrics.horiAdvance);
        // A glyph that is not an outline still counts as found and keeps its advance, but its
        // outline stays empty.
        if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return e;
        ShapeLayer layer;
        layer.fills.emplace_back();
        OutlineSink sink{&layer};
        FT_Outline_Funcs funcs{};
        funcs.move_to = MoveTo;
        funcs.line_to = LineTo;
        funcs.conic_to = ConicTo;
        funcs.cubic_to = CubicTo;
        FT_Outline_Decompose(&face_->glyph->outline, &funcs, &sink);
        e->outline.layers.push_back(std::move(layer));
        e->outline.nonZeroWinding = true;  // system faces may overlap their contours
        return e;
    }

    FT_Face face_;
    double em_ = 2048, ascent_ = 0, descent_ = 0;
    mutable std::map<char32_t, std::unique_ptr<Entry>> glyphs_;
};

// The family list to ask fontconfig for, most wanted first.
std::vector<std::string> Families(const std::string& name) {
    // Japanese versions of the player also know the generic names in Japanese.
    if (name == "_\u30B4\u30B7\u30C3\u30AF") return Families("_sans");
    if (name == "_\u660E\u671D") return Families("_serif");
    if (name == "_\u7B49\u5E45") return Families("_typewriter");
    if (name == "_sans") return {"Liberation Sans", "Arial", "DejaVu Sans"};
    if (name == "_serif")
        return {"Liberation Serif", "Times New Roman", "DejaVu Serif", "DejaVu Sans"};
    if (name == "_typewriter")
        return {"Liberation Mono", "Courier New", "DejaVu Sans Mono", "DejaVu Sans"};
    if (name.empty()) return {"Liberation Serif", "DejaVu Sans"};  // no name: the player's default
    // A named font is asked for first, with one fallback family after it.
    return {name, "DejaVu Sans"};
}

// Builds a fontconfig pattern from the family list, weight, slant and scalability, applies the
// configuration's substitutions, then opens the matched file at the matched face index with
// FreeType. It returns null when nothing matches or the face cannot be opened.
std::shared_ptr<const FontFace> Open(const std::string& name, bool bold, bool italic) {
    // The fontconfig configuration is loaded once for the process.
    static FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config || !Library()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : Families(name))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    std::shared_ptr<const FontFace> face;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // A file with several faces is opened at the matched index; the index stays 0 when the
        // match gives none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_Face ft = nullptr;
        if (FT_New_Face(Library(), reinterpret_cast<const char*>(file), index, &ft) == 0) {
            // Faces without scalable outlines are closed, because glyphs are read only as
            // outlines.
            if (FT_IS_SCALABLE(ft))
                face = std::make_shared<DeviceFace>(ft);
            else
                FT_Done_Face(ft);
        }
    }
    // `file` points into the match, so the match is destroyed only after FT_New_Face has used the
    // path.
    FcPatternDestroy(match);
    return face;
}

// True as soon as any layer of any glyph has an edge.
bool HasOutlines(const FontData& font) {
    for (const ShapeGeometry& g : font.glyphs)
        for (const ShapeLayer& layer : g.layers)
            if (!layer.edges.empty()) return true;
    return false;
}

}  // namespace

std::shared_ptr<const FontFace> DeviceFaceFor(const FontData& font) {
    // A font with no character codes, or with outlines of its own, gets no device face.
    if (font.codes.empty() || HasOutlines(font)) return nullptr;
    return FindDeviceFont(FontName(font), font.bold, font.italic);
}

// Caches per family, bold and italic, including failures: a null face is stored too, so a missing
// font is searched for only once.
std::shared_ptr<const FontFace> FindDeviceFont(const std::string& family, bool bold, bool italic) {
    static std::mutex cacheLock;
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const FontFace>> cache;
    std::lock_guard<std::mutex> cacheGuard(cacheLock);
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<const FontFace> face;
    {
        // Opening a face uses the shared FreeType library, so it holds the same lock as glyph
        // loads.
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        face = Open(family, bold, italic);
    }
    cache.emplace(key, face);
    return face;
}

}  // namespace swf
