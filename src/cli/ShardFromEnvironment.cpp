/*
 * Works out this process's shard, an index and a count, from the variables that a Kubernetes
 * Indexed Job or a Slurm job array sets. ShardFromEnvironment reads both id variables through the
 * lookup it is given, refuses when both or neither are set, and passes the one present to
 * FromKubernetes or FromSlurm. Both of those parse numbers with WholeVariable and finish with
 * Checked, so every shard returned has 0 <= Index < Count. Every refusal is a
 * std::invalid_argument whose message names the variable and its text.
 */
#include "cli/ShardFromEnvironment.h"

#include <charconv>
#include <cstdlib>

namespace cli {

namespace {

constexpr const char* kKubernetesIndex = "JOB_COMPLETION_INDEX";
constexpr const char* kSlurmId = "SLURM_ARRAY_TASK_ID";
constexpr const char* kSlurmCount = "SLURM_ARRAY_TASK_COUNT";
constexpr const char* kSlurmMin = "SLURM_ARRAY_TASK_MIN";
constexpr const char* kSlurmStep = "SLURM_ARRAY_TASK_STEP";

// A variable that must hold a whole number of at least lowest.
int WholeVariable(const std::string& name, const std::string& text, int lowest) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text, so "12x", " 12", "+3" and "" are all refused. A
    // value below lowest is refused too: an index may be 0, while a count or step must be at least
    // 1.
    if (error != std::errc() || stop != end || text.empty() || value < lowest)
        throw std::invalid_argument("--shard auto: " + name + " is \"" + text +
                                    "\", not a whole number of at least " + std::to_string(lowest));
    return value;
}

Shard Checked(Shard shard, const std::string& from) {
    // Index is never negative here, because WholeVariable parsed it with a lowest of 0. With Count
    // 4, an index of 4 is refused and the message gives the range 0 to 3.
    if (shard.Index >= shard.Count)
        throw std::invalid_argument("--shard auto: " + from + " gives shard " +
                                    std::to_string(shard.Index) + ", but there are only " +
                                    std::to_string(shard.Count) + " (0 to " +
                                    std::to_string(shard.Count - 1) + ")");
    return shard;
}

Shard FromKubernetes(const std::string& index, std::optional<int> count) {
    // Indexed Jobs export only the index, so the count has to come from --shard-count. Without it
    // the index is not even parsed.
    if (!count)
        throw std::invalid_argument(
            std::string("--shard auto: ") + kKubernetesIndex +
            " is set (a Kubernetes Indexed Job) but the number of shards is not; add "
            "--shard-count N with N the Job's completions");
    return Checked({WholeVariable(kKubernetesIndex, index, 0), *count},
                   std::string(kKubernetesIndex) + "=" + index);
}

Shard FromSlurm(const EnvironmentLookup& environment, const std::string& id,
                std::optional<int> count) {
    int taskId = WholeVariable(kSlurmId, id, 0);
    std::optional<std::string> countText = environment(kSlurmCount);
    // An explicit --shard-count wins over SLURM_ARRAY_TASK_COUNT, whose text is then never parsed.
    // It is an error only when both are missing.
    if (!count && !countText)
        throw std::invalid_argument(std::string("--shard auto: ") + kSlurmId + " is set but " +
                                    kSlurmCount +
                                    " is not (Slurm before 18.08?); add --shard-count N with N "
                                    "the number of tasks in the array");
    int tasks = count ? *count : WholeVariable(kSlurmCount, *countText, 1);
    // Ids run from the array's first id in steps (--array=1-8, --array=0-30:10); a shard is the
    // task's place in that run.
    std::optional<std::string> minText = environment(kSlurmMin);
    std::optional<std::string> stepText = environment(kSlurmStep);
    // A missing MIN or STEP is taken as 0 and 1, the layout of --array=0-N.
    int first = minText ? WholeVariable(kSlurmMin, *minText, 0) : 0;
    int step = stepText ? WholeVariable(kSlurmStep, *stepText, 1) : 1;
    std::string from = std::string(kSlurmId) + "=" + id;
    if (minText) from += " with " + std::string(kSlurmMin) + "=" + *minText;
    // With --array=0-30:10 the ids are 0, 10, 20 and 30, MIN is 0 and STEP is 10, so id 20 is
    // shard (20 - 0) / 10 = 2 of 4. With --array=1-8, id 3 is shard 2. An id below MIN, or one
    // between steps such as 15, has no place and is refused.
    if (taskId < first || (taskId - first) % step != 0)
        throw std::invalid_argument("--shard auto: " + from +
                                    " is not in an evenly stepped array; give the array as "
                                    "--array=FIRST-LAST[:STEP], or use --shard I/N");
    return Checked({(taskId - first) / step, tasks}, from);
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

Shard ShardFromEnvironment(const EnvironmentLookup& environment, std::optional<int> count) {
    // Both ids are read before either is used, so a process that sees both is refused instead of
    // quietly preferring one.
    std::optional<std::string> kubernetes = environment(kKubernetesIndex);
    std::optional<std::string> slurm = environment(kSlurmId);
    if (kubernetes && slurm)
        throw std::invalid_argument(std::string("--shard auto: both ") + kKubernetesIndex +
                                    " and " + kSlurmId +
                                    " are set, so the shard is unclear; use --shard I/N");
    if (kubernetes) return FromKubernetes(*kubernetes, count);
    if (slurm) return FromSlurm(environment, *slurm, count);
    throw std::invalid_argument(std::string("--shard auto: neither ") + kKubernetesIndex +
                                " (Kubernetes Indexed Job) nor " + kSlurmId +
                                " (Slurm job array) is set; run it from such a job, or use "
                                "--shard I/N");
}

}  // namespace cli
