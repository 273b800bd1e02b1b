// Everything a movie's dictionary can hold. The movie reader fills the dictionary; the renderer
// draws the kinds it knows and skips the rest.
#pragma once

#include <cstdint>
#include <memory>

namespace swf {

enum class CharacterKind {
    Shape,
    MorphShape,
    Bitmap,
    Font,
    StaticText,
    Sprite,
    Button,
    EditText,
    Video,
    Sound,
    Other
};

class Character {
  public:
    explicit Character(std::uint16_t id) : id_(id) {}
    virtual ~Character() = default;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    std::uint16_t Id() const { return id_; }
    virtual CharacterKind Kind() const = 0;

  private:
    std::uint16_t id_;
};

using CharacterPtr = std::shared_ptr<const Character>;

}  // namespace swf
