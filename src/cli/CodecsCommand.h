// `orvanel-cli codecs`: the compressor list as the player window shows it, with the settings
// of each compressor that `convert --codec-option` can set.
#pragma once

#include <string>
#include <vector>

namespace cli {

// args: everything after "codecs". Returns the exit status (2 for bad usage).
int RunCodecsCommand(const std::vector<std::string>& args);

}  // namespace cli
