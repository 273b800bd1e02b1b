// orvanel-cli: the player's engine and converter from the command line. Each command lives in
// a file of its own; this table names them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/CodecsCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/InfoCommand.h"
#include "cli/RenderCommand.h"
#include "cli/TraceCommand.h"

namespace {

// One entry of the command table. run receives the arguments after the command name, and its
// return value becomes the process exit status.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
    const char* summary;
};

// Dispatch and the usage listing both read this table, and its order is the order in which
// commands are listed.
constexpr Command kCommands[] = {
    {"render", cli::RunRenderCommand, "draw one frame of a movie into a PNG image"},
    {"info", cli::RunInfoCommand, "print a movie's header as the player's status line does"},
    {"convert", cli::RunConvertCommand, "convert movies into AVI videos, one or a whole archive"},
    {"codecs", cli::RunCodecsCommand, "list the compressors `convert --codec` can use"},
    {"trace", cli::RunTraceCommand, "play a movie and print what its scripts trace()"},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: orvanel-cli COMMAND [ARGS...]\n\ncommands:\n");
    // %-8s pads each name to eight columns so that the summaries line up.
    for (const Command& c : kCommands) std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out, "\n`orvanel-cli COMMAND --help` describes a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    // Only the first argument is checked for help; "trace --help" reaches the command itself.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    // Names must match exactly. The matched command gets argv[2] onwards, which may be an empty
    // vector.
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "orvanel-cli: unknown command \"%s\"\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
