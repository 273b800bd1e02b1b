// Blend modes of placed objects, on premultiplied colour: how a layer holding one object is put
// onto what lies under it.
#pragma once

#include <cstdint>

namespace swf {

enum class BlendMode : std::uint8_t {
    Normal = 1,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    Hardlight = 14
};

// The mode a placement's byte stands for; 0 and unknown values are normal.
BlendMode BlendModeFromByte(std::uint8_t value);

// Source pixel `src` blended onto `dst`, both premultiplied ARGB.
std::uint32_t Blend(BlendMode mode, std::uint32_t src, std::uint32_t dst);

}  // namespace swf
