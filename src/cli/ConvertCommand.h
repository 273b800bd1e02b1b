// `orvanel-cli convert`: converts one movie or a whole archive of movies into AVI files.
#pragma once

#include <string>
#include <vector>

namespace cli {

// args: everything after "convert". Returns the exit status: 0 when nothing failed, 1 when some
// file failed or was stopped part-way, 2 for a command line that cannot be run, 128 plus the
// signal's number when the run was stopped by one (130 for Ctrl-C, 143 for SIGTERM).
int RunConvertCommand(const std::vector<std::string>& args);

}  // namespace cli
