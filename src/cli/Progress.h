// Shows a convert run to the user: on a terminal one bar per file in progress, redrawn in place
// (frames done of total, frames per second, time left), with each finished file's outcome
// printed above the bars; elsewhere only the outcomes. --json adds one JSON line per file on
// standard output, for scripts.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "cli/ConvertResult.h"

namespace cli {

struct ProgressOptions {
    bool Bars = false;   // redraw bars in place (a terminal, not --quiet)
    bool Quiet = false;  // outcomes of failed files and the summary only
    bool Json = false;
};

class ProgressDisplay {
  public:
    ProgressDisplay(ProgressOptions options, std::FILE* text, std::FILE* json);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void Started(int slot, const std::string& name);
    void Advanced(int slot, int done, int total);
    void Finished(int slot, const FileResult& result);
    // A message about the run rather than one file's outcome (warnings, notices).
    void Note(const std::string& text);
    void Summary(int converted, int failed, int skipped, int interrupted);

  private:
    struct Bar {
        std::string Name;
        int Done = 0;
        int Total = 0;
        std::chrono::steady_clock::time_point Start;
    };
    void Print(const std::string& line);
    void Redraw(bool force);
    void Erase();
    std::string BarLine(const Bar& bar, int width) const;

    ProgressOptions options_;
    std::FILE* text_;
    std::FILE* json_;
    std::map<int, Bar> bars_;
    int drawnLines_ = 0;
    std::chrono::steady_clock::time_point lastDraw_;
};

// The line --json prints for one file; moreFields ("\"key\":value,...") are added at its end.
std::string JsonLine(const FileResult& result, const std::string& moreFields = {});
// text as a JSON string, quotes included.
std::string JsonString(const std::string& text);
// Seconds as "1:05" or "1:02:05".
std::string ClockText(double seconds);

}  // namespace cli
