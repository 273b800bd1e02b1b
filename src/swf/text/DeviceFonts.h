// Device fonts: text that names a font the movie does not embed is drawn with the system's
// fonts, found through fontconfig and read with FreeType. The reference player's generic names
// map to metric-compatible faces: "_sans" to Arial's, "_serif" to Times New Roman's,
// "_typewriter" to Courier New's; a name the system does not know falls back to DejaVu Sans.
#pragma once

#include <memory>
#include <string>

#include "swf/text/FontFace.h"

namespace swf {

// The face for a family name with bold and italic; shared and kept for the process's life.
// nullptr only when the system has no usable font at all.
std::shared_ptr<const FontFace> FindDeviceFont(const std::string& family, bool bold, bool italic);

// A font whose glyphs carry no outlines but whose characters are known names a device font:
// its system face, or nullptr for a font that draws with its own outlines.
std::shared_ptr<const FontFace> DeviceFaceFor(const FontData& font);

}  // namespace swf
