// `orvanel-cli convert --report FILE`, through the real binary: one JSON line per movie, and a
// rerun that skips what finished, redoes what changed, and never takes someone else's file for
// its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/ConvertTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace convert_test;
using tesmarin::test::TempFolder;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the report that name input.
std::vector<std::string> LinesAbout(const fs::path& report, const std::string& input) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(report))
        if (JsonField(line, "input") == std::vector<std::string>{input}) found.push_back(line);
    return found;
}

// The statuses --json printed, in sorted order (movies run in parallel end in any order).
std::vector<std::string> Statuses(const CliRun& run) {
    std::vector<std::string> statuses = JsonField(run.Out, "status");
    std::sort(statuses.begin(), statuses.end());
    return statuses;
}

std::string Field(const std::string& line, const std::string& key) {
    std::vector<std::string> values = JsonField(line, key);
    return values.size() == 1 ? values[0] : "(" + std::to_string(values.size()) + " values)";
}

struct ReportedArchive {
    TempFolder Folder;
    fs::path Archive = fs::path(Folder.Path()) / "archive";
    fs::path Out = fs::path(Folder.Path()) / "out";
    fs::path Report = fs::path(Folder.Path()) / "report.jsonl";

    ReportedArchive() {
        WriteBytes(Archive / "a.swf", MovingSquareMovie(3, 32, 32));
        WriteBytes(Archive / "b.swf", MovingSquareMovie(4, 32, 32));
        WriteBytes(Archive / "bad.swf", Bytes(200, 'g'));
    }
    std::string Movie(const char* name) const { return (Archive / name).string(); }
    fs::path Video(const char* name) const { return Out / name; }
    CliRun Convert(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"convert",  Archive.string(), "--output-dir", Out.string(),
                                      "--report", Report.string(),  "--jobs",       "2",
                                      "--json"};
        args.insert(args.end(), more.begin(), more.end());
        return RunCli(args);
    }
};

TEST(BatchReport, RecordsEachMovieAndARerunSkipsOnlyWhatFinishedUnchanged) {
    ReportedArchive archive;
    CliRun first = archive.Convert();
    ASSERT_EQ(first.ExitCode, 1) << first.Err;

    std::vector<std::string> lines = Lines(archive.Report);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("{") && line.ends_with("}"));
    std::vector<std::string> a = LinesAbout(archive.Report, archive.Movie("a.swf"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(Field(a[0], "status"), "converted");
    EXPECT_EQ(Field(a[0], "output"), archive.Video("a.avi").string());
    EXPECT_EQ(Field(a[0], "frames"), "3");
    EXPECT_GT(std::stod(Field(a[0], "seconds")), 0.0);
    EXPECT_EQ(Field(a[0], "output_size"), std::to_string(fs::file_size(archive.Video("a.avi"))));
    EXPECT_EQ(Field(a[0], "source_size"), std::to_string(fs::file_size(archive.Movie("a.swf"))));
    std::vector<std::string> bad = LinesAbout(archive.Report, archive.Movie("bad.swf"));
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(Field(bad[0], "status"), "failed");
    EXPECT_NE(Field(bad[0], "message"), "");

    // Unchanged: the finished movies are skipped (their videos not rewritten), the failed one
    // is tried again; a dry run says the same.
    fs::file_time_type written = fs::last_write_time(archive.Video("a.avi"));
    CliRun dry = archive.Convert({"--dry-run"});
    EXPECT_NE(dry.Out.find(archive.Movie("a.swf") + ": finished in an earlier run"),
              std::string::npos)
        << dry.Out;
    EXPECT_NE(dry.Out.find(archive.Movie("bad.swf") + " -> "), std::string::npos) << dry.Out;
    CliRun second = archive.Convert();
    EXPECT_EQ(second.ExitCode, 1) << second.Err;
    EXPECT_EQ(Statuses(second), (std::vector<std::string>{"failed", "skipped", "skipped"}))
        << second.Out;
    EXPECT_NE(second.Out.find("finished in an earlier run"), std::string::npos) << second.Out;
    EXPECT_EQ(fs::last_write_time(archive.Video("a.avi")), written);
    EXPECT_EQ(Lines(archive.Report).size(), 6u);

    // A lost video is made again; a changed movie replaces its old video without --overwrite.
    fs::remove(archive.Video("a.avi"));
    WriteBytes(archive.Movie("b.swf"), MovingSquareMovie(6, 32, 32));
    CliRun third = archive.Convert();
    EXPECT_EQ(Statuses(third), (std::vector<std::string>{"converted", "converted", "failed"}))
        << third.Out << third.Err;
    std::optional<AviVideoFacts> b = ProbeAviVideo(archive.Video("b.avi").string());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->frames, 6);
    EXPECT_TRUE(fs::exists(archive.Video("a.avi")));

    // Another output folder is another job: nothing there is finished.
    CliRun elsewhere = RunCli({"convert", archive.Archive.string(), "--output-dir",
                               (archive.Out / "other").string(), "--report",
                               archive.Report.string(), "--dry-run"});
    EXPECT_EQ(elsewhere.Out.find("finished in an earlier run"), std::string::npos) << elsewhere.Out;

    CliRun fourth = archive.Convert();
    EXPECT_EQ(Statuses(fourth), (std::vector<std::string>{"failed", "skipped", "skipped"}))
        << fourth.Out;
}

// A video altered since the report was written is not the report's: it is neither skipped as
// finished nor replaced, even when its movie changed, unless --overwrite says so.
TEST(BatchReport, AVideoAlteredSinceIsLeftAlone) {
    ReportedArchive archive;
    ASSERT_EQ(archive.Convert().ExitCode, 1);
    WriteBytes(archive.Video("a.avi"), Bytes(10, 'u'));
    WriteBytes(archive.Movie("a.swf"), MovingSquareMovie(5, 32, 32));

    CliRun run = archive.Convert();
    std::vector<std::string> a = LinesAbout(archive.Report, archive.Movie("a.swf"));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(Field(a[1], "status"), "skipped");
    EXPECT_NE(Field(a[1], "message").find("already exists"), std::string::npos) << a[1];
    EXPECT_EQ(fs::file_size(archive.Video("a.avi")), 10u);

    CliRun replaced = archive.Convert({"--overwrite"});
    std::optional<AviVideoFacts> facts = ProbeAviVideo(archive.Video("a.avi").string());
    ASSERT_TRUE(facts) << replaced.Err;
    EXPECT_EQ(facts->frames, 5);
}

// A run that died mid-line leaves a line cut short: it is passed over, and the next run's
// lines start on a line of their own.
TEST(BatchReport, ALineCutShortIsPassedOver) {
    ReportedArchive archive;
    ASSERT_EQ(archive.Convert().ExitCode, 1);
    std::ofstream(archive.Report, std::ios::app)
        << "not json at all\n{\"input\":\"" << archive.Movie("a.swf") << "\",\"status\":\"fai";

    CliRun run = archive.Convert();
    EXPECT_EQ(Statuses(run), (std::vector<std::string>{"failed", "skipped", "skipped"})) << run.Out;
    std::vector<std::string> lines = Lines(archive.Report);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines[4].ends_with("\"status\":\"fai"));
    for (size_t i : {5, 6, 7}) EXPECT_TRUE(lines[i].starts_with("{\"input\":")) << lines[i];
}

}  // namespace
