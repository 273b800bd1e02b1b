// A movie as read from its file: header values, the dictionary of characters and the root
// timeline. Timelines hold only the control tags that change the display list, already
// resolved to characters, so playing them back touches no file bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/Character.h"
#include "swf/DisplayTree.h"
#include "swf/Geometry.h"
#include "swf/sound/SoundTags.h"

namespace swf {

enum class Compression { None, Zlib, Lzma };

struct MovieHeader {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    std::uint32_t fileLength = 0;  // as stored: the uncompressed length of the whole file
    Rect stage;
    double frameRate = 0;  // frames per second (8.8 fixed point in the file)
    std::uint16_t frameCount = 0;
};

// Filters of PlaceObject3 as read: the kind and the raw bytes, which the renderer decodes.
struct Filter {
    std::uint8_t type = 0;  // 0 drop shadow, 1 blur, 2 glow, 3 bevel, 4 gradient glow,
                            // 5 convolution, 6 colour matrix, 7 gradient bevel
    std::vector<std::uint8_t> data;
};

// Action records of one DoAction or DoInitAction tag, or of one clip event, kept as the file
// holds them; the script engine reads them when they run. A tag's records are the span
// [begin, end) of the whole movie's bytes: a jump may leave the tag and run what lies around it.
struct ActionBlock {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t begin = 0;
    std::size_t end = SIZE_MAX;  // past the records (clamped to the bytes)
    // Display commands of its frame that come before it in the file: a frame's tags take
    // effect in file order.
    std::size_t afterCommands = 0;
};

// Clip events of PlaceObject2/3 (bits as the file stores them from version 6 on).
namespace clipevent {
constexpr std::uint32_t Load = 0x01, EnterFrame = 0x02, Unload = 0x04, Data = 0x100,
                        Initialize = 0x200, Construct = 0x40000;
}  // namespace clipevent

struct ClipEventAction {
    std::uint32_t events = 0;
    ActionBlock actions;
};

// One PlaceObject, PlaceObject2/3 or RemoveObject/2 tag.
struct DisplayCommand {
    enum class Type { Place, Remove } type = Type::Place;
    std::uint16_t depth = 0;
    bool move = false;       // modify the object at this depth (PlaceObject2/3 "move" flag)
    CharacterPtr character;  // new character, or null to keep the one at this depth
    // A character the file defines only after this tag: it is looked up when the tag runs.
    std::optional<std::uint16_t> laterCharacter;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    std::optional<std::uint8_t> blendMode;
    std::optional<std::vector<std::shared_ptr<const Filter>>> filters;
    std::optional<bool> visible;
    std::optional<bool> cacheAsBitmap;
    std::optional<Rgba> opaqueBackground;
    std::shared_ptr<const std::vector<ClipEventAction>> clipActions;
};

struct Frame {
    std::vector<DisplayCommand> commands;
    std::string label;
    // DoAction tags, in file order.
    std::vector<ActionBlock> actions;
    // DoInitAction tags: the sprite each initialises, and its actions.
    std::vector<std::pair<std::uint16_t, ActionBlock>> initActions;
    std::vector<SoundStart> sounds;
    // Index of this frame's block in the timeline's stream sound.
    std::optional<std::uint32_t> streamBlock;
};

struct Timeline {
    std::vector<Frame> frames;                  // at least one
    std::shared_ptr<const SoundStream> stream;  // SoundStreamHead and its blocks, if any
    // False for a sprite cut short (no End tag, or tags after its last ShowFrame): its
    // playhead stays on the last frame instead of looping.
    bool loops = true;
    // A sprite's frame count as its header states it, which scripts read as _totalframes.
    std::uint32_t declaredFrames = 1;
};

class SpriteCharacter : public Character {
  public:
    SpriteCharacter(std::uint16_t id, Timeline timeline)
        : Character(id), timeline_(std::move(timeline)) {}
    CharacterKind Kind() const override { return CharacterKind::Sprite; }
    const Timeline& Frames() const { return timeline_; }
    // The scale-9 grid in the sprite's twips, when DefineScalingGrid gave one.
    const std::optional<Rect>& ScalingGrid() const { return scalingGrid_; }
    void SetScalingGrid(const Rect& grid) { scalingGrid_ = grid; }
    // A button read as the sprite of its up state: scripts see it as a button, not a clip.
    bool IsButton() const { return button_; }
    void MarkButton() { button_ = true; }

  private:
    Timeline timeline_;
    std::optional<Rect> scalingGrid_;
    bool button_ = false;
};

// A character the engine reads past without drawing (buttons, sounds, edit text, video).
class OpaqueCharacter : public Character {
  public:
    OpaqueCharacter(std::uint16_t id, CharacterKind kind) : Character(id), kind_(kind) {}
    CharacterKind Kind() const override { return kind_; }

  private:
    CharacterKind kind_;
};

struct Movie {
    MovieHeader header;
    Rgba background{255, 255, 255, 255};  // white until SetBackgroundColor says otherwise
    std::unordered_map<std::uint16_t, CharacterPtr> dictionary;
    // The root frame whose tags define each character: a tag that names a character the file
    // defines later finds it once the root has reached that frame, as in a player that defines
    // characters as the frames arrive.
    std::unordered_map<std::uint16_t, std::uint32_t> definitionFrames;
    // Names characters are exported under (ExportAssets, SymbolClass), to their ids: attachMovie
    // and StartSound2 find symbols by them.
    ExportedNames exportedNames;
    Timeline root;
    // Whether any timeline or placement carries actions; a movie without runs no script engine.
    bool hasScripts = false;
    // ScriptLimits: how deeply script calls may nest.
    std::uint16_t maxRecursion = 256;
};

// Limits that keep a hostile file from taking the machine.
struct LoadLimits {
    // Largest decompressed body accepted, whatever the header claims.
    std::size_t maxBodyBytes = 512u * 1024 * 1024;
};

// Reads a whole movie. Throws FormatError with a message naming what is wrong for data that is
// not a movie (bad signature, truncated header, a body that cannot be decompressed). Damage after
// the header is tolerated: the movie ends at the first tag that cannot be read.
std::shared_ptr<const Movie> LoadMovie(std::span<const std::uint8_t> file,
                                       const LoadLimits& limits = {});
// Reads a movie file; std::runtime_error (FormatError for bad content) naming the file.
std::shared_ptr<const Movie> LoadMovieFile(const std::filesystem::path& path,
                                           const LoadLimits& limits = {});

// Only the header: signature, version, length, stage, frame rate and frame count. Reads (and
// decompresses) no more of the body than these need. Throws FormatError.
MovieHeader ReadMovieHeader(std::span<const std::uint8_t> file);

}  // namespace swf
