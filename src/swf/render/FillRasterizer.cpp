#include "swf/render/FillRasterizer.h"

#include <algorithm>
#include <cmath>

#include "swf/render/PixelMath.h"

namespace swf {

namespace {

// Output coordinates are clamped to this range so that float arithmetic stays exact enough
// and no infinity reaches the scan; anything beyond is far off any canvas.
constexpr double kCoordinateLimit = 1 << 22;
// Curves are flattened into up to 256 segments each; a hostile file full of curves must not
// turn that into gigabytes. Far beyond any real shape (128 MiB of edges).
constexpr std::size_t kMaxEdges = std::size_t{1} << 22;

int SubsamplesFor(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low:
            return 1;
        case RenderQuality::Medium:
            return 2;
        case RenderQuality::High:
            return 4;
        case RenderQuality::Best:
            return 16;
    }
    return 4;
}

// Output coordinates in the reference player's fixed point: whole 256ths of a pixel. Which
// centres an aliased edge takes is decided on that grid; a point a rounding error away from it
// would put centres lying within a 256th of the edge on the wrong side.
constexpr double kGridSteps = 256;

// A coordinate kept within the range the scan handles (see kCoordinateLimit).
double Bounded(double v) {
    return std::isfinite(v) ? std::clamp(v, -kCoordinateLimit, kCoordinateLimit) : 0.0;
}

float OnGrid(double v) {
    return static_cast<float>(std::floor(Bounded(v) * kGridSteps + 0.5) / kGridSteps);
}

}  // namespace

void FillRasterizer::Begin(int width, int height, RenderQuality quality, bool nonZeroWinding) {
    nonZero_ = nonZeroWinding;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    subsamples_ = SubsamplesFor(quality);
    edges_.clear();
    maxStyle_ = 0;
}

void FillRasterizer::AddEdge(double x0, double y0, double x1, double y1, std::uint16_t left,
                             std::uint16_t right, bool exactStart, bool exactEnd) {
    if (left == right) return;  // same style on both sides: the edge changes nothing
    if (edges_.size() >= kMaxEdges) return;
    auto place = [](double v, bool exact) {
        return exact ? static_cast<float>(Bounded(v)) : OnGrid(v);
    };
    const float ax = place(x0, exactStart), ay = place(y0, exactStart);
    const float bx = place(x1, exactEnd), by = place(y1, exactEnd);
    Edge e{ax, ay, bx, by, 0, left, right, 1};
    if (e.y0 == e.y1) return;
    if (e.y0 > e.y1) {
        std::swap(e.x0, e.x1);
        std::swap(e.y0, e.y1);
        e.direction = -1;
    }
    if (e.y1 <= 0 || e.y0 >= height_) return;
    edges_.push_back(e);
    maxStyle_ = std::max({maxStyle_, left, right});
}

void FillRasterizer::Fill(Canvas& canvas, const std::vector<Paint>& paints) {
    if (edges_.empty() || width_ == 0 || height_ == 0) return;
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    winding_.assign(maxStyle_ + 1u, 0);
    area_.resize(width_ + 2);
    delta_.resize(width_ + 2);
    // Every row leaves the accumulator zeroed, so it is only grown here.
    accumulated_.resize(4 * static_cast<std::size_t>(width_), 0.f);
    colors_.resize(width_);
    active_.clear();

    float top = edges_.front().y0;
    float bottom = top;
    for (const Edge& e : edges_) bottom = std::max(bottom, e.y1);
    const int yStart = std::max(0, static_cast<int>(std::floor(top)));
    const int yEnd = std::min(height_, static_cast<int>(std::ceil(bottom)));
    std::size_t next = 0;
    for (int y = yStart; y < yEnd; ++y) {
        spans_.clear();
        for (int s = 0; s < subsamples_; ++s) {
            const float sy = y + (s + 0.5f) / subsamples_;
            while (next < edges_.size() && edges_[next].y0 <= sy) {
                if (edges_[next].y1 > sy) active_.push_back(&edges_[next]);
                ++next;
            }
            ScanSubline(sy);
        }
        FlushRow(canvas, y, paints);
    }
    canvas.Touch(yStart, yEnd);
    canvas.MarkDirty();
}

void FillRasterizer::ScanSubline(float sy) {
    std::erase_if(active_, [sy](const Edge* e) { return e->y1 <= sy; });
    // Grid points are exact in a float within 65536 pixels of the origin, and so are their
    // differences and product here in doubles: the one rounding, in the division, cannot move a
    // crossing that is not on a centre onto it, so centres on an edge are decided by the rule
    // below and not by chance. A glyph's exact curve points are only rounded to a float, by
    // millionths of a pixel.
    for (Edge* e : active_) {
        const double x0 = e->x0, y0 = e->y0;
        e->x = x0 + (sy - y0) * (e->x1 - x0) / (e->y1 - y0);
    }
    // Edges keep their order from one sub-scanline to the next except where they cross, so an
    // insertion sort is nearly linear.
    for (std::size_t i = 1; i < active_.size(); ++i) {
        Edge* e = active_[i];
        std::size_t j = i;
        while (j > 0 && active_[j - 1]->x > e->x) {
            active_[j] = active_[j - 1];
            --j;
        }
        active_[j] = e;
    }

    std::uint16_t topStyle = 0;
    double spanStart = 0;
    auto inside = [&](std::uint16_t style) {
        return nonZero_ ? winding_[style] != 0 : (winding_[style] & 1) != 0;
    };
    // Crossing an edge from left to right: a downward edge has its right-hand style (fill1)
    // on the scan's left, so the scan leaves fill1 and enters fill0; an upward edge the reverse.
    // The styles the scan is inside of are few even when a shape has thousands (traced
    // bitmaps), so they are kept in a short list rather than searched for by index.
    insideStyles_.clear();
    auto cross = [&](std::uint16_t style, int change) {
        if (style == 0) return;
        const bool was = inside(style);
        winding_[style] += change;
        const bool is = inside(style);
        if (is && !was) {
            insideStyles_.push_back(style);
            topStyle = std::max(topStyle, style);
        } else if (was && !is) {
            std::erase(insideStyles_, style);
            if (style == topStyle) {
                topStyle = 0;
                for (std::uint16_t s : insideStyles_) topStyle = std::max(topStyle, s);
            }
        }
    };
    for (const Edge* e : active_) {
        const std::uint16_t before = topStyle;
        cross(e->left, e->direction);
        cross(e->right, -e->direction);
        if (topStyle != before) {
            if (before != 0) EmitSpan(before, spanStart, e->x);
            spanStart = e->x;
        }
    }
    // A region left open by broken data would run to infinity; it is dropped.
    for (const Edge* e : active_) winding_[e->left] = winding_[e->right] = 0;
}

void FillRasterizer::EmitSpan(std::uint16_t style, double xa, double xb) {
    xa = std::clamp(xa, 0.0, static_cast<double>(width_));
    xb = std::clamp(xb, 0.0, static_cast<double>(width_));
    // Spans start and end at sample points across: a sample is in when it lies in [xa, xb), so
    // one exactly on an edge goes to the fill right of it. Aliased, the sample is the centre.
    const double n = subsamples_;
    xa = std::ceil(xa * n - 0.5) / n;
    xb = std::ceil(xb * n - 0.5) / n;
    if (xb > xa) spans_.push_back({style, static_cast<float>(xa), static_cast<float>(xb)});
}

void FillRasterizer::FlushRow(Canvas& canvas, int y, const std::vector<Paint>& paints) {
    if (spans_.empty()) return;
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& l, const Span& r) { return l.style < r.style; });
    // A row crossed by one style only needs no summing: it is composited straight away.
    const bool single = spans_.front().style == spans_.back().style;
    std::uint32_t* row = canvas.Row(y);
    int rowLo = width_, rowHi = -1;
    for (std::size_t first = 0; first < spans_.size();) {
        const std::uint16_t style = spans_[first].style;
        std::size_t last = first;
        while (last < spans_.size() && spans_[last].style == style) ++last;
        if (style < paints.size() && paints[style].Visible()) {
            int lo = 0, hi = 0;
            Coverage(first, last, lo, hi);
            const Paint& paint = paints[style];
            if (!paint.IsSolid()) paint.Shade(y, lo, hi - lo + 1, colors_.data() + lo);
            if (single) {
                CompositeDirect(row, lo, hi, paint);
            } else {
                Accumulate(lo, hi, paint);
                rowLo = std::min(rowLo, lo);
                rowHi = std::max(rowHi, hi);
            }
        }
        first = last;
    }
    if (!single) CompositeAccumulated(row, rowLo, rowHi);
}

void FillRasterizer::Coverage(std::size_t first, std::size_t last, int& lo, int& hi) {
    float xMin = spans_[first].xa, xMax = spans_[first].xb;
    for (std::size_t k = first; k < last; ++k) {
        xMin = std::min(xMin, spans_[k].xa);
        xMax = std::max(xMax, spans_[k].xb);
    }
    lo = static_cast<int>(xMin);
    hi = std::min(width_ - 1, static_cast<int>(xMax));
    std::fill(area_.begin() + lo, area_.begin() + hi + 2, 0.f);
    std::fill(delta_.begin() + lo, delta_.begin() + hi + 2, 0.f);
    // A span [xa, xb) adds to its end pixels in proportion to the part covered and carries
    // full coverage between them through the running sum of delta.
    const float weight = 1.f / subsamples_;
    auto cross = [&](float x, float w) {
        const int i = static_cast<int>(x);
        if (i >= width_) return;
        area_[i] += w * (1.f - (x - i));
        delta_[i + 1] += w;
    };
    for (std::size_t k = first; k < last; ++k) {
        cross(spans_[k].xa, weight);
        cross(spans_[k].xb, -weight);
    }
    float running = 0;
    for (int x = lo; x <= hi; ++x) {
        running += delta_[x];
        area_[x] = std::clamp(running + area_[x], 0.f, 1.f);
    }
}

void FillRasterizer::CompositeDirect(std::uint32_t* row, int lo, int hi, const Paint& paint) const {
    const bool solid = paint.IsSolid();
    const std::uint32_t solidColor = paint.SolidColor();
    for (int x = lo; x <= hi; ++x) {
        const float cover = area_[x];
        if (cover <= 0.f) continue;
        const std::uint32_t c = solid ? solidColor : colors_[x];
        if (cover >= 1.f) {
            row[x] = (c >> 24) == 255 ? c : Over(c, row[x]);
        } else {
            row[x] = Over(ScalePixel(c, static_cast<std::uint32_t>(cover * 256.f + 0.5f)), row[x]);
        }
    }
}

void FillRasterizer::Accumulate(int lo, int hi, const Paint& paint) {
    const bool solid = paint.IsSolid();
    const std::uint32_t solidColor = paint.SolidColor();
    for (int x = lo; x <= hi; ++x) {
        const float cover = area_[x];
        if (cover <= 0.f) continue;
        const std::uint32_t c = solid ? solidColor : colors_[x];
        float* acc = &accumulated_[4 * static_cast<std::size_t>(x)];
        acc[0] += cover * static_cast<float>(c >> 24);
        acc[1] += cover * static_cast<float>((c >> 16) & 0xFF);
        acc[2] += cover * static_cast<float>((c >> 8) & 0xFF);
        acc[3] += cover * static_cast<float>(c & 0xFF);
    }
}

void FillRasterizer::CompositeAccumulated(std::uint32_t* row, int lo, int hi) {
    for (int x = lo; x <= hi; ++x) {
        float* acc = &accumulated_[4 * static_cast<std::size_t>(x)];
        const float alpha = std::min(acc[0], 255.f);
        if (alpha > 0.f) {
            const float keep = 1.f - alpha / 255.f;
            const std::uint32_t d = row[x];
            auto channel = [&](float src, int shift) {
                const float v = src + keep * static_cast<float>((d >> shift) & 0xFF) + 0.5f;
                return static_cast<std::uint32_t>(std::min(v, 255.f)) << shift;
            };
            row[x] =
                channel(alpha, 24) | channel(acc[1], 16) | channel(acc[2], 8) | channel(acc[3], 0);
        }
        acc[0] = acc[1] = acc[2] = acc[3] = 0.f;
    }
}

}  // namespace swf
