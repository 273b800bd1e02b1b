// `orvanel-cli info`: a movie's header values, in the words of the player window's status line.
#pragma once

#include <string>
#include <vector>

namespace cli {

// args: everything after "info". Returns the exit status: 0 done, 1 failed, 2 bad usage.
int RunInfoCommand(const std::vector<std::string>& args);

}  // namespace cli
