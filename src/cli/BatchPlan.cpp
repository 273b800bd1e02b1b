/*
 * Turns a convert request into a plan. Inputs are files or folders searched recursively for .swf
 * files. The list is sorted by path and files of the same identity are dropped. Each file then
 * gets an output path, plus a problem when it is missing or its output clashes. Only after that is
 * the shard taken by position, so clash checks cover the whole list and every shard reports the
 * same problems.
 */
#include "cli/BatchPlan.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <system_error>

namespace cli {

namespace fs = std::filesystem;

namespace {

bool HasSwfExtension(const fs::path& path) {
    // Lowercased first so "a.SWF" counts; a file named just ".swf" has an empty extension in
    // std::filesystem and does not.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".swf";
}

// A found file and the folder it was found under (empty for a file named directly), which
// decides the sub-folder its output keeps under an output folder.
struct FoundFile {
    fs::path Input;
    fs::path Root;
    std::string Problem;
};

void CollectFolder(const fs::path& folder, std::vector<FoundFile>& found,
                   std::vector<std::string>& warnings) {
    std::error_code error;
    size_t before = found.size();
    // Unreadable sub-folders are skipped instead of ending the walk; any other error stops it,
    // keeping the files already found.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        // The type check's own error is ignored, so an entry whose type cannot be read is not
        // taken.
        if (it->is_regular_file(typeError) && HasSwfExtension(it->path()))
            found.push_back({it->path(), folder, ""});
    }
    if (error)
        warnings.push_back(folder.string() + ": could not read the whole folder (" +
                           error.message() + "); converting the files found so far");
    // Compared with the count on entry, so the warning concerns this folder alone.
    if (found.size() == before)
        warnings.push_back(folder.string() + ": no .swf files in this folder or below it");
}

fs::path OutputFor(const FoundFile& file, const BatchRequest& request) {
    // An explicit output applies to every file. Example: a/b/c.swf found under folder a with an
    // output folder out gives out/b/c.avi; named directly it gives out/c.avi; with neither option
    // it gives a/b/c.avi.
    if (request.Output) return *request.Output;
    fs::path name = file.Input.filename();
    name.replace_extension(".avi");
    if (!request.OutputDir) return fs::path(file.Input).replace_extension(".avi");
    if (file.Root.empty()) return *request.OutputDir / name;
    fs::path relative = file.Input.lexically_relative(file.Root);
    return (*request.OutputDir / relative).replace_extension(".avi");
}

}  // namespace

fs::path FileIdentity(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    // When canonicalisation fails the lexical form is used, so two spellings of one file may then
    // count as different.
    return error ? path.lexically_normal() : canonical;
}

std::optional<Shard> ParseShard(const std::string& text) {
    size_t slash = text.find('/');
    // Both sides must parse fully as integers: "1/3" gives index 1 of 3, while "1/", "a/3", "3/3"
    // and "1/0" give nothing.
    if (slash == std::string::npos) return std::nullopt;
    Shard shard;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [indexEnd, indexError] = std::from_chars(begin, begin + slash, shard.Index);
    auto [countEnd, countError] = std::from_chars(begin + slash + 1, end, shard.Count);
    if (indexError != std::errc() || indexEnd != begin + slash || countError != std::errc() ||
        countEnd != end || shard.Count < 1 || shard.Index < 0 || shard.Index >= shard.Count)
        return std::nullopt;
    return shard;
}

BatchPlan PlanBatch(const BatchRequest& request) {
    BatchPlan plan;
    std::vector<FoundFile> found;
    for (const std::string& input : request.Inputs) {
        std::error_code error;
        // The error is not reported; a path whose status cannot be read falls into the missing
        // case.
        fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status))
            CollectFolder(input, found, plan.Warnings);
        else if (fs::exists(status))
            found.push_back({input, {}, ""});
        else
            found.push_back({input, {}, "no such file; check the path"});
    }

    // Stable, so that a file found twice keeps the root it was named with first.
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundFile& a, const FoundFile& b) { return a.Input < b.Input; });
    // The same file named twice, or found through two folders, is converted once.
    std::set<fs::path> seen;
    // Keeps the first of each identity in sorted order; insert reports false for every later one.
    std::erase_if(found,
                  [&](const FoundFile& f) { return !seen.insert(FileIdentity(f.Input)).second; });

    // Clashes are decided on the whole list, so that every shard agrees on them.
    std::map<fs::path, fs::path> writers;
    std::vector<PlannedFile> all;
    for (const FoundFile& file : found) {
        PlannedFile planned;
        planned.Input = file.Input;
        planned.Output = OutputFor(file, request);
        planned.Problem = file.Problem;
        fs::path target = FileIdentity(planned.Output);
        if (planned.Problem.empty()) {
            // Files that already have a problem skip both checks and claim no output.
            if (target == FileIdentity(planned.Input)) {
                planned.Problem =
                    "its output would replace the movie itself; name the output "
                    "with -o or use --output-dir";
            } else if (auto [it, inserted] = writers.emplace(target, planned.Input); !inserted) {
                planned.Problem = "its output " + planned.Output.string() +
                                  " would also be written from " + it->second.string() +
                                  "; convert one of them with -o or use --output-dir";
            }
        }
        all.push_back(std::move(planned));
    }

    // Counts problem files too, across all shards.
    plan.TotalFiles = static_cast<int>(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        if (static_cast<int>(i % request.Part.Count) == request.Part.Index)
            plan.Files.push_back(std::move(all[i]));
    return plan;
}

}  // namespace cli
