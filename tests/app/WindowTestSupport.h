// What the window's tests share: dialogs answered from a script, movies written on the fly, and
// the control's own frames to compare a conversion with.
#pragma once

#include <QObject>
#include <QTest>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/UserDialogs.h"
#include "support/SwfBuilder.h"
#include "support/TempFolder.h"

namespace window_test {

using tesmarin::test::Bytes;

// Answers the file dialogs from queues (an empty queue cancels) and records what the window
// told the user.
class ScriptedDialogs : public UserDialogs {
  public:
    std::deque<std::optional<std::string>> OpenAnswers;
    std::deque<std::optional<std::string>> SaveAnswers;
    std::vector<FileDialogOptions> OpenAsked;
    std::vector<FileDialogOptions> SaveAsked;
    std::vector<std::string> Informations;
    std::vector<std::string> Errors;
    std::vector<std::string> Documents;

    std::optional<std::string> OpenFileName(QWidget*, const FileDialogOptions& options) override {
        OpenAsked.push_back(options);
        return Next(OpenAnswers);
    }
    std::optional<std::string> SaveFileName(QWidget*, const FileDialogOptions& options) override {
        SaveAsked.push_back(options);
        return Next(SaveAnswers);
    }
    void Information(QWidget*, const std::string& text) override { Informations.push_back(text); }
    void Error(QWidget*, const std::string& text) override { Errors.push_back(text); }
    void OpenDocument(const std::string& address) override { Documents.push_back(address); }

  private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The dialogs every window of the test program uses; fresh for each test function.
ScriptedDialogs& Dialogs();
void ResetDialogs();

struct MovieSpec {
    int width = 160;  // pixels
    int height = 112;
    int extraTwips = 0;  // added to the stage's right and bottom edges
    double frameRate = 10;
    int frames = 6;         // frames in the file
    int headerFrames = -1;  // frame count written in the header; -1: frames
    tesmarin::test::SwfCompression compression = tesmarin::test::SwfCompression::None;
};

// A grey stage with a 20-pixel red square whose left edge is at 10 + 10k pixels on frame k, and
// a blue square at (100, 60) that turns green on odd frames.
Bytes MovieBytes(const MovieSpec& spec);
std::string WriteFile(const std::string& path, const Bytes& bytes);
inline std::string WriteMovie(const std::string& path, const MovieSpec& spec = {}) {
    return WriteFile(path, MovieBytes(spec));
}

// Frame k of the movie as a freshly made control draws it at the movie's size: top-down BGR.
std::vector<std::vector<std::uint8_t>> ControlFramesBgr(const std::string& movie, int width,
                                                        int height, int frames);
// The pixel at (x, y) of a top-down BGR frame, as 0xRRGGBB.
std::uint32_t PixelOf(const std::vector<std::uint8_t>& bgr, int width, int x, int y);

// The test classes of the program, by name; main runs the one its first argument names.
std::map<std::string, std::function<QObject*()>>& TestClasses();
template <typename TestClass>
struct Registered {
    explicit Registered(const std::string& name) {
        TestClasses()[name] = [] { return new TestClass; };
    }
};

}  // namespace window_test
