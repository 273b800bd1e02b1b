#include <fstream>
#include <iterator>

#include "swf/BitReader.h"
#include "swf/BitmapTags.h"
#include "swf/ButtonTags.h"
#include "swf/Decompress.h"
#include "swf/Movie.h"
#include "swf/PlaceObjectParser.h"
#include "swf/TagReader.h"
#include "swf/VectorTags.h"
#include "swf/sound/SoundTags.h"
#include "swf/text/EditTextCharacter.h"
#include "swf/vector/BitmapBinding.h"
#include "swf/video/VideoStream.h"

namespace swf {

namespace {

constexpr std::size_t kSignatureBytes = 8;
// The stage rectangle (at most 17 bytes), frame rate and frame count.
constexpr std::size_t kMaxHeaderBodyBytes = 21;
// An LZMA size that says "until the data ends".
constexpr std::uint64_t kUnknownSize = UINT64_MAX;

struct Head {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    std::uint32_t fileLength = 0;
};

Head ReadSignature(std::span<const std::uint8_t> file) {
    if (file.size() < kSignatureBytes) throw FormatError("the file is too short to be a movie");
    Head head;
    if (file[1] != 'W' || file[2] != 'S') throw FormatError("the file is not a Flash movie");
    switch (file[0]) {
        case 'F':
            head.compression = Compression::None;
            break;
        case 'C':
            head.compression = Compression::Zlib;
            break;
        case 'Z':
            head.compression = Compression::Lzma;
            break;
        default:
            throw FormatError("the file is not a Flash movie");
    }
    head.version = file[3];
    BitReader r(file.subspan(4, 4));
    head.fileLength = r.U32();
    return head;
}

// The body after the 8-byte signature, decompressed up to `limit` bytes.
std::vector<std::uint8_t> Body(const Head& head, std::span<const std::uint8_t> file,
                               std::size_t limit) {
    const auto rest = file.subspan(kSignatureBytes);
    switch (head.compression) {
        case Compression::None:
            return {rest.begin(),
                    rest.begin() + static_cast<std::ptrdiff_t>(std::min(limit, rest.size()))};
        case Compression::Zlib: {
            auto out = InflateZlib(rest, limit);
            if (out.bytes.empty()) throw FormatError("the compressed movie data is damaged");
            return std::move(out.bytes);
        }
        case Compression::Lzma: {
            // Compressed length (4 bytes) before the LZMA properties; the length is not needed.
            if (rest.size() < 4 + 5) throw FormatError("the compressed movie data is damaged");
            // The stored file length is often wrong: the data decodes as far as it goes.
            auto out = InflateLzma(rest.subspan(4), kUnknownSize, limit);
            if (out.bytes.empty()) throw FormatError("the compressed movie data is damaged");
            return std::move(out.bytes);
        }
    }
    return {};
}

MovieHeader ParseHeader(const Head& head, BitReader& body) {
    MovieHeader h;
    h.compression = head.compression;
    h.version = head.version;
    h.fileLength = head.fileLength;
    h.stage = body.ReadRect();
    h.frameRate = body.U16() / 256.0;
    h.frameCount = body.U16();
    if (body.Failed()) throw FormatError("the movie header is truncated");
    return h;
}

class Loader {
  public:
    Loader(Movie& movie, std::shared_ptr<const std::vector<std::uint8_t>> file)
        : movie_(movie), file_(std::move(file)) {}

    // Reads control and definition tags until End or the end of the data. Sprites read their
    // own control tags through the same loop with definitions ignored.
    Timeline ReadTimeline(BitReader& stream, bool isSprite) {
        Timeline timeline;
        Frame frame;
        std::shared_ptr<SoundStream> sound;
        bool ended = false;
        while (auto record = NextTag(stream)) {
            if (record->code == tag::End) {
                ended = true;
                break;
            }
            HandleSound(*record, timeline, frame, sound);
            Handle(*record, frame, isSprite);
            if (record->code == tag::ShowFrame) {
                timeline.frames.push_back(std::move(frame));
                frame = {};
                if (!isSprite) ++rootFrame_;
            }
            if (record->truncated) break;
        }
        // A sprite's tags after its last ShowFrame still play, as one more frame, when they
        // carry actions; such a sprite, like one whose End tag is missing, never loops.
        if (isSprite && !frame.actions.empty()) {
            timeline.frames.push_back(std::move(frame));
            timeline.loops = false;
        }
        if (isSprite && !ended) timeline.loops = false;
        // A timeline keeps at least one frame.
        if (timeline.frames.empty()) timeline.frames.emplace_back();
        if (sound && !sound->blocks.empty()) timeline.stream = std::move(sound);
        return timeline;
    }

  private:
    // Sound tags of a timeline: a stream's head and blocks, and sounds started on a frame.
    void HandleSound(TagRecord& record, const Timeline& timeline, Frame& frame,
                     std::shared_ptr<SoundStream>& sound) {
        BitReader& body = record.body;
        switch (record.code) {
            case tag::StartSound:
            case tag::StartSound2:
                if (auto start = ParseStartSound(record.code, body, Lookup()))
                    frame.sounds.push_back(std::move(*start));
                return;
            case tag::SoundStreamHead:
            case tag::SoundStreamHead2:
                if (sound) return;  // one stream per timeline; the first head holds
                if (auto format = ParseSoundStreamHead(body)) {
                    sound = std::make_shared<SoundStream>();
                    sound->format = *format;
                }
                return;
            case tag::SoundStreamBlock:
                if (!sound || frame.streamBlock) return;
                if (auto block = ParseSoundStreamBlock(sound->format, body)) {
                    block->frame = static_cast<std::uint32_t>(timeline.frames.size());
                    frame.streamBlock = static_cast<std::uint32_t>(sound->blocks.size());
                    sound->blocks.push_back(std::move(*block));
                }
                return;
            default:
                ReadExportedNames(record.code, body, movie_.exportedNames);
                return;
        }
    }

    void Handle(TagRecord& record, Frame& frame, bool isSprite) {
        BitReader& body = record.body;
        switch (record.code) {
            case tag::ShowFrame:
                return;
            case tag::PlaceObject:
            case tag::PlaceObject2:
            case tag::PlaceObject3:
            case tag::RemoveObject:
            case tag::RemoveObject2:
                if (auto cmd =
                        ParseDisplayCommand(record.code, body, Lookup(), movie_.header.version)) {
                    cmd->character = BindBitmaps(cmd->character, Lookup());
                    if (cmd->clipActions) movie_.hasScripts = true;
                    frame.commands.push_back(std::move(*cmd));
                }
                return;
            case tag::FrameLabel:
                frame.label = body.ReadString();
                return;
            case tag::DoAction:
                frame.actions.push_back(Actions(body));
                frame.actions.back().afterCommands = frame.commands.size();
                return;
            case tag::VideoFrame:
                AddVideoFrame(body);
                return;
            default:
                break;
        }
        if (isSprite) return;  // definitions inside a sprite are not allowed; skipped
        switch (record.code) {
            case tag::DoInitAction: {
                const std::uint16_t sprite = body.U16();
                if (!body.Failed()) frame.initActions.emplace_back(sprite, Actions(body));
                return;
            }
            case tag::ScriptLimits: {
                const std::uint16_t depth = body.U16();
                if (!body.Failed()) movie_.maxRecursion = depth;
                return;
            }
            case tag::FreeCharacter: {
                // The id may be defined again from here on; what is placed keeps its character.
                const std::uint16_t id = body.U16();
                if (!body.Failed()) movie_.dictionary.erase(id);
                return;
            }
            case tag::SetBackgroundColor:
                if (!backgroundSet_) {
                    movie_.background = body.ReadRgb();
                    backgroundSet_ = !body.Failed();
                }
                return;
            case tag::JpegTables:
                if (!jpegTables_) {
                    const auto bytes = body.Rest();
                    jpegTables_ =
                        std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
                }
                return;
            case tag::DefineSprite: {
                const std::uint16_t id = body.U16();
                // The ShowFrame tags decide what plays; scripts see the stored count.
                const std::uint16_t declared = body.U16();
                if (body.Failed() || Known(id)) return;
                auto timeline = ReadTimeline(body, true);
                timeline.declaredFrames = declared;
                Define(std::make_shared<SpriteCharacter>(id, std::move(timeline)));
                return;
            }
            case tag::DefineButton:
            case tag::DefineButton2:
                if (auto button = ParseButtonTag(record.code, body, Lookup())) Define(button);
                return;
            case tag::DefineScalingGrid: {
                const std::uint16_t id = body.U16();
                const Rect grid = body.ReadRect();
                const auto it = movie_.dictionary.find(id);
                if (body.Failed() || it == movie_.dictionary.end()) return;
                // Sprites and buttons (read as sprites) are still the loader's own to finish.
                if (auto sprite = std::const_pointer_cast<Character>(it->second);
                    auto* s = dynamic_cast<SpriteCharacter*>(sprite.get())) {
                    s->SetScalingGrid(grid);
                }
                return;
            }
            case tag::CsmTextSettings: {
                const std::uint16_t id = body.U16();
                const auto it = movie_.dictionary.find(id);
                if (body.Failed() || it == movie_.dictionary.end()) return;
                if (auto text = std::const_pointer_cast<Character>(it->second);
                    auto* field = dynamic_cast<EditTextCharacter*>(text.get()))
                    field->ReadTextSettings(body);
                return;
            }
            case tag::DefineEditText:
                if (auto field = ParseDefineEditText(body, movie_.header.version,
                                                     EmbeddedFonts(movie_.dictionary)))
                    Define(std::move(field));
                return;
            case tag::DefineSound:
                if (auto sound = ParseDefineSound(body)) Define(std::move(sound));
                return;
            case tag::DefineVideoStream:
                if (auto video = ParseDefineVideoStream(body); video && !Known(video->Id())) {
                    videos_[video->Id()] = video;
                    Define(std::move(video));
                }
                return;
            default:
                break;
        }
        if (IsBitmapTag(record.code)) {
            if (auto bitmap = ParseBitmapTag(record.code, body, jpegTables_)) Define(bitmap);
            return;
        }
        MovieContext context{movie_.header.version, Lookup()};
        if (auto character = ParseVectorTag(record.code, body, context)) {
            // Font info completes a font already defined: it replaces that entry.
            if (record.code == tag::DefineFontInfo || record.code == tag::DefineFontInfo2)
                movie_.dictionary.insert_or_assign(character->Id(), std::move(character));
            else
                Define(std::move(character));
        }
    }

    // Every tag body is a view of the movie's bytes, so its place there is known.
    ActionBlock Actions(BitReader& body) {
        const auto bytes = body.Rest();
        movie_.hasScripts = true;
        ActionBlock block;
        block.bytes = file_;
        block.begin = static_cast<std::size_t>(bytes.data() - file_->data());
        block.end = block.begin + bytes.size();
        return block;
    }

    // Frames of a stream may come in the root timeline or a sprite's, any time after its
    // definition; they fill the stream as the file is read.
    void AddVideoFrame(BitReader& body) {
        const std::uint16_t id = body.U16();
        const std::uint16_t number = body.U16();
        if (body.Failed()) return;
        const auto it = videos_.find(id);
        if (it != videos_.end()) it->second->AddFrame(number, body.Rest());
    }

    bool Known(std::uint16_t id) const { return movie_.dictionary.count(id) != 0; }

    // The reference player keeps the first definition of an id, unless the id was freed.
    void Define(CharacterPtr character) {
        const std::uint16_t id = character->Id();
        if (movie_.dictionary.emplace(id, std::move(character)).second)
            movie_.definitionFrames[id] = rootFrame_;
    }

    CharacterLookup Lookup() {
        return [this](std::uint16_t id) -> CharacterPtr {
            const auto it = movie_.dictionary.find(id);
            return it == movie_.dictionary.end() ? nullptr : it->second;
        };
    }

    Movie& movie_;
    std::shared_ptr<const std::vector<std::uint8_t>> file_;  // the body all tags are read from
    std::shared_ptr<const std::vector<std::uint8_t>> jpegTables_;
    std::unordered_map<std::uint16_t, std::shared_ptr<VideoStreamCharacter>> videos_;
    bool backgroundSet_ = false;
    std::uint32_t rootFrame_ = 0;  // the root frame whose tags are being read
};

}  // namespace

MovieHeader ReadMovieHeader(std::span<const std::uint8_t> file) {
    const Head head = ReadSignature(file);
    const auto body = Body(head, file, kMaxHeaderBodyBytes);
    BitReader reader(body);
    return ParseHeader(head, reader);
}

std::shared_ptr<const Movie> LoadMovie(std::span<const std::uint8_t> file,
                                       const LoadLimits& limits) {
    const Head head = ReadSignature(file);
    // Tools write 0 or a wrong number into the stored length, so the body is all that the file
    // holds, not what the length says.
    const auto body =
        std::make_shared<const std::vector<std::uint8_t>>(Body(head, file, limits.maxBodyBytes));
    BitReader reader(*body);
    auto movie = std::make_shared<Movie>();
    movie->header = ParseHeader(head, reader);
    Loader loader(*movie, body);
    movie->root = loader.ReadTimeline(reader, false);
    return movie;
}

std::shared_ptr<const Movie> LoadMovieFile(const std::filesystem::path& path,
                                           const LoadLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open \"" + path.string() + "\"");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read \"" + path.string() + "\"");
    try {
        return LoadMovie(bytes, limits);
    } catch (const FormatError& e) {
        throw FormatError("\"" + path.string() + "\": " + e.what());
    }
}

}  // namespace swf
