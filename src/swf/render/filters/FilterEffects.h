// Filters applied to an object's pixels in output space, one after the other. The buffer holds
// the object already grown by every filter's reach, so each filter works in place.
#pragma once

#include <cstdint>

#include "swf/render/filters/FilterParams.h"
#include "swf/render/filters/PixelPool.h"

namespace swf {

// Premultiplied ARGB pixels, rows `width` pixels apart.
struct FilterImage {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// Output pixels per stage pixel: filter sizes follow the stage's scaling, not the object's.
struct FilterScale {
    double x = 1, y = 1;
};

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// How far past the object a filter may draw.
Margins FilterReach(const FilterParams& filter, FilterScale scale);

void ApplyFilter(const FilterParams& filter, FilterScale scale, FilterImage image, PixelPool& pool);

}  // namespace swf
