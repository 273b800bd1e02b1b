// orvanel-cli trace: plays a movie and prints what its scripts trace().
#pragma once

#include <string>
#include <vector>

namespace cli {

int RunTraceCommand(const std::vector<std::string>& args);

}  // namespace cli
