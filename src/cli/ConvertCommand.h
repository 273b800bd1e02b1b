// `orvanel-cli convert`: converts one movie or a whole archive of movies into AVI files.
#pragma once

#include <string>
#include <vector>

namespace cli {

// args: everything after "convert". Returns the exit status: 0 when nothing failed, 1 when some
// file failed or was stopped part-way, 2 for a command line that cannot be run, 130 when the
// run was stopped with Ctrl-C.
int RunConvertCommand(const std::vector<std::string>& args);

}  // namespace cli
