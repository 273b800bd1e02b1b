/*
 * Keeps the batch's JSON-lines report. The constructor opens the file for appending, creating it
 * if needed, and reads all of it. It parses each line with LineReader into finished_, which holds
 * the last converted outcome per movie with its output path, output size and source stamp. Apply
 * matches each planned movie against finished_ and against the movie's current stamp, marks it
 * Done or Replace, and stores that stamp in stamps_. Record appends one line per outcome, but can
 * add the source size and time only for movies Apply saw, so Apply must run first.
 */
#include "cli/BatchReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "cli/Progress.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// The string and number fields of one flat JSON object (arrays and literals are passed over);
// nothing when the line is not one, as a line cut short by a crash is not.
using Fields = std::map<std::string, std::string>;

// Parses one line as a flat JSON object, moving at_ forward through text_; any part that does not
// fit gives nothing rather than a partial result. text_ is held by reference, so the line must
// outlive the reader.
class LineReader {
  public:
    explicit LineReader(const std::string& line) : text_(line) {}

    // Walks key, colon, value, then a closing brace or a comma, in a loop; a repeated key keeps
    // its last value. For {"a":1,"b":"x"} the result maps a to 1 and b to x.
    std::optional<Fields> Object() {
        Fields fields;
        Space();
        if (!Take('{')) return std::nullopt;
        Space();
        if (Take('}')) return End(fields);
        for (;;) {
            std::optional<std::string> key = String();
            Space();
            if (!key || !Take(':')) return std::nullopt;
            Space();
            std::optional<std::string> value = Value();
            if (!value) return std::nullopt;
            fields[*key] = *value;
            Space();
            if (Take('}')) return End(fields);
            if (!Take(',')) return std::nullopt;
            Space();
        }
    }

  private:
    // Accepts the object only when nothing but spaces, tabs or carriage returns follows its
    // closing brace, so a line ending in a carriage return still parses but one with trailing text
    // does not.
    std::optional<Fields> End(Fields& fields) {
        Space();
        if (at_ != text_.size()) return std::nullopt;
        return std::move(fields);
    }
    void Space() {
        while (at_ < text_.size() && std::strchr(" \t\r", text_[at_])) ++at_;
    }
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // Strings come back decoded, arrays are checked element by element but come back empty, and
    // anything else is the raw run of number and literal characters, such as 12 or true. A nested
    // object starts with none of these characters and so fails the line.
    std::optional<std::string> Value() {
        if (at_ >= text_.size()) return std::nullopt;
        if (text_[at_] == '"') return String();
        if (Take('[')) {
            Space();
            if (Take(']')) return std::string();
            for (;;) {
                Space();
                if (!Value()) return std::nullopt;
                Space();
                if (Take(']')) return std::string();
                if (!Take(',')) return std::nullopt;
            }
        }
        size_t start = at_;
        while (at_ < text_.size() && std::strchr("+-.0123456789eEtruefalsn", text_[at_])) ++at_;
        if (at_ == start) return std::nullopt;
        return text_.substr(start, at_ - start);
    }
    // Decodes backslash n, backslash t and backslash u with four hex digits up to 0x7f; any other
    // escaped character stands for itself, so an escaped quote gives a quote. A string without its
    // closing quote gives nothing.
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            char e = text_[at_++];
            if (e == 'n')
                out += '\n';
            else if (e == 't')
                out += '\t';
            else if (e == 'u') {
                // Only control characters are written this way.
                unsigned code = 0;
                // Four hex digits must follow: a code above 0x7f, or a short or non-hex run, fails
                // the line.
                if (at_ + 4 > text_.size()) return std::nullopt;
                auto [end, error] = std::from_chars(&text_[at_], &text_[at_] + 4, code, 16);
                if (error != std::errc() || end != &text_[at_] + 4 || code > 0x7f)
                    return std::nullopt;
                out += static_cast<char>(code);
                at_ += 4;
            } else
                out += e;
        }
        return std::nullopt;
    }

    const std::string& text_;
    size_t at_ = 0;
};

// Parses a field as a whole number of the given type; a missing key, trailing text or a value the
// type cannot hold gives nothing, so 1.5 or -1 read as std::uintmax_t is rejected.
template <typename Number>
std::optional<Number> NumberField(const Fields& fields, const char* key) {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    Number value{};
    const std::string& text = it->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gives nothing when the path is missing, is not a regular file such as a directory, or its size
// cannot be read.
std::optional<std::uintmax_t> SizeOf(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::uintmax_t size = fs::file_size(path, error);
    if (error) return std::nullopt;
    return size;
}

// Loops over partial writes and retries on EINTR; returns false on an error or a write of zero
// bytes, leaving errno for the caller's message.
bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Uses stat, which follows symbolic links; the time is counted in whole nanoseconds, so 10 s and 5
// ns becomes 10000000005.
std::optional<SourceStamp> StampOf(const fs::path& path) {
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0) return std::nullopt;
    return SourceStamp{
        static_cast<std::uintmax_t>(facts.st_size),
        static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec};
}

BatchReport::BatchReport(const fs::path& file) : file_(file) {
    // O_APPEND puts every write at the end whatever other processes appended meanwhile, and O_RDWR
    // lets the same descriptor read back earlier runs.
    fd_ = open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw std::runtime_error("cannot open the report " + file.string() + ": " +
                                 std::strerror(errno));
    std::string text;
    // pread from an explicit offset reads the whole file in 64 KiB chunks without depending on the
    // file position.
    char chunk[65536];
    off_t offset = 0;
    for (;;) {
        ssize_t n = pread(fd_, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            // The descriptor is closed here because a constructor that throws never runs the
            // destructor.
            close(fd_);
            throw std::runtime_error("cannot read the report " + file.string() + ": " +
                                     std::strerror(code));
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
        offset += n;
    }
    Read(text);
    // A line cut short by a run that died mid-write is ended, so that ours start afresh.
    if (!text.empty() && text.back() != '\n') WriteWhole(fd_, "\n");
}

BatchReport::~BatchReport() {
    if (fd_ >= 0) close(fd_);
}

// Replays the lines in order so later lines override earlier ones; lines that do not parse or lack
// input or status are passed over.
void BatchReport::Read(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::optional<Fields> fields = LineReader(line).Object();
        if (!fields || !fields->count("input") || !fields->count("status")) continue;
        fs::path input = FileIdentity((*fields)["input"]);
        const std::string& status = (*fields)["status"];
        // The latest outcome counts; a skip says nothing new about the movie.
        if (status == "skipped") continue;
        // Any status other than skipped clears the movie first, and only a complete converted line
        // puts it back: converted then failed leaves it unfinished, converted then skipped leaves
        // it finished.
        finished_.erase(input);
        if (status != "converted") continue;
        std::optional<std::uintmax_t> outputSize =
            NumberField<std::uintmax_t>(*fields, "output_size");
        std::optional<std::uintmax_t> size = NumberField<std::uintmax_t>(*fields, "source_size");
        std::optional<std::int64_t> modified =
            NumberField<std::int64_t>(*fields, "source_modified_ns");
        // A converted line without output, output_size, source_size or source_modified_ns cannot
        // be checked later, so the movie counts as unfinished.
        if (!outputSize || !size || !modified || !fields->count("output")) continue;
        finished_[input] = {(*fields)["output"], *outputSize, {*size, *modified}};
    }
}

// Movies with a Problem are left alone. The stamp is stored for every other movie, whether or not
// the report mentions it, so that Record can write it after conversion.
void BatchReport::Apply(BatchPlan& plan) {
    for (PlannedFile& file : plan.Files) {
        if (!file.Problem.empty()) continue;
        fs::path input = FileIdentity(file.Input);
        std::optional<SourceStamp> stamp = StampOf(file.Input);
        if (stamp) stamps_[input] = *stamp;
        auto found = finished_.find(input);
        if (found == finished_.end()) continue;
        const Finished& earlier = found->second;
        // Only the video the report speaks of, where it now goes, untouched since, counts.
        if (FileIdentity(earlier.Output) != FileIdentity(file.Output)) continue;
        // A missing video gives no size and never matches, so the movie goes through the usual
        // checks and is converted.
        if (SizeOf(file.Output) != earlier.OutputSize) continue;
        // A movie that cannot be stamped now compares unequal and is marked Replace.
        if (stamp == earlier.Source)
            file.Done = "finished in an earlier run (as " + file_.string() + " records); " +
                        file.Output.string() + " is in place";
        else
            file.Replace = true;
    }
}

// Only converted outcomes carry the extra fields: the output size is measured now, while the
// source stamp is the one Apply took before conversion. For a 1024-byte video they begin
// "output_size":1024, and the comma is added only when a size came first.
std::string BatchReport::Record(const FileResult& result) {
    std::string more;
    if (result.Status == FileStatus::Converted) {
        if (std::optional<std::uintmax_t> size = SizeOf(result.Output))
            more += "\"output_size\":" + std::to_string(*size);
        auto stamp = stamps_.find(FileIdentity(result.Input));
        if (stamp != stamps_.end())
            more += (more.empty() ? "" : ",") + std::string("\"source_size\":") +
                    std::to_string(stamp->second.Size) +
                    ",\"source_modified_ns\":" + std::to_string(stamp->second.ModifiedNs);
    }
    // One write per line: lines of other processes appending to the same file stay whole.
    if (WriteWhole(fd_, JsonLine(result, more) + "\n")) return {};
    // errno here is what WriteWhole's failed write left.
    return "could not add " + result.Input.string() + " to the report " + file_.string() + ": " +
           std::strerror(errno) + "; a rerun will convert it again";
}

}  // namespace cli
