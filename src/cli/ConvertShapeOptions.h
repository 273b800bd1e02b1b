// The options of `convert` that shape the video's time and picture: --fps, --size, --scale,
// --scale-mode and --quality. Bad values and combinations throw std::invalid_argument with a
// message for the user.
#pragma once

#include <string>

#include "cli/ConvertRun.h"

namespace cli {

bool IsShapeOption(const std::string& option);
void ApplyShapeOption(const std::string& option, const std::string& value,
                      ConvertSettings& settings);
// Checks the options given together once all are read.
void CheckShapeOptions(const ConvertSettings& settings);

}  // namespace cli
