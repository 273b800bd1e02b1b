// `--shard auto`: the shard a scheduler gave this process, read from the variables it sets. A
// Kubernetes Indexed Job sets JOB_COMPLETION_INDEX (0 .. completions-1) but not the count, which
// --shard-count supplies; a Slurm job array sets SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_COUNT and
// SLURM_ARRAY_TASK_MIN (and _STEP), and its ids need not start at 0 (--array=1-8 is common).
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/BatchPlan.h"

namespace cli {

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

EnvironmentLookup ProcessEnvironment();

// The shard the environment names; count, when given, is --shard-count. Throws
// std::invalid_argument with a message saying what is missing or wrong.
Shard ShardFromEnvironment(const EnvironmentLookup& environment, std::optional<int> count);

}  // namespace cli
