#include "swf/video/Deblocking.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace swf {

namespace {

// Filter strength by quantiser 1..31 (Annex J, table J.2).
constexpr std::array<int, 32> kStrength = {0, 1, 1, 2, 2, 3, 3, 4, 4,  4,  5,  5,  5,  6,  6,  7,
                                           7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12};

std::uint8_t Clip(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Four pixels a, b | c, d across an edge, `step` bytes apart.
void FilterAcross(std::uint8_t* c, std::ptrdiff_t step, int strength) {
    std::uint8_t* a = c - 2 * step;
    std::uint8_t* b = c - step;
    std::uint8_t* d = c + step;
    // Divisions round towards minus infinity, as the reference player's do.
    const int delta = (*a - 4 * *b + 4 * *c - *d) >> 3;
    // Up-down ramp: small steps are smoothed, large ones (real edges) are left alone.
    const int magnitude = std::abs(delta);
    const int ramp = std::max(0, magnitude - std::max(0, 2 * (magnitude - strength)));
    const int d1 = delta < 0 ? -ramp : ramp;
    const int limit = std::abs(d1 >> 1);
    const int d2 = std::clamp((*a - *d) >> 2, -limit, limit);
    *b = Clip(*b + d1);
    *c = Clip(*c - d1);
    *a = Clip(*a - d2);
    *d = Clip(*d + d2);
}

}  // namespace

void DeblockPlane(const PlaneView& p, int quantiser) {
    const int strength = kStrength[static_cast<std::size_t>(std::clamp(quantiser, 1, 31))];
    for (int y = 8; y + 1 < p.height; y += 8) {
        std::uint8_t* row = p.data + static_cast<std::ptrdiff_t>(y) * p.stride;
        for (int x = 0; x < p.width; ++x) FilterAcross(row + x, p.stride, strength);
    }
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.data + static_cast<std::ptrdiff_t>(y) * p.stride;
        for (int x = 8; x + 1 < p.width; x += 8) FilterAcross(row + x, 1, strength);
    }
}

}  // namespace swf
