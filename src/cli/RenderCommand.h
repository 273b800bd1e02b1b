// `orvanel-cli render`: one frame of a movie into a PNG image.
#pragma once

#include <string>
#include <vector>

namespace cli {

// args: everything after "render". Returns the exit status: 0 done, 1 failed, 2 bad usage.
int RunRenderCommand(const std::vector<std::string>& args);

}  // namespace cli
