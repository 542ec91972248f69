// The three level file layouts (TR1, TR2, TR3), as pure functions over memory.
// One description of the layout serves reading, writing and sizing, so the
// directions cannot drift apart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/errors.h"

namespace halvesk {

enum : uint32_t {
  kVersionTR1 = 0x00000020,
  kVersionTR2 = 0x0000002D,
  kVersionTR3a = 0xFF080038,
  kVersionTR3b = 0xFF180038,
  kVersionTextures = 0xFF180034,  // a file that holds only textures
};

// What a version word means: the GameVersion (1, 2, 3) and layout of a
// level, or -1 and why the file is refused. The words the user reads about a
// refusal belong to the front end that tells them (the window's message box,
// the command-line tool's output).
enum class Refusal { None, TexturesOnly, NotALevel };
struct VersionVerdict {
  int GameVersion;
  std::optional<Game> Layout;  // set for a level of one of the three games
  Refusal Why;
};
VersionVerdict ClassifyVersion(uint32_t word);

// A file whose version word names a game but whose bytes do not follow that
// game's PC layout: a count asks for several times the bytes of the whole file.
class ELayoutMismatch : public Exception {
public:
  using Exception::Exception;
};

// A level whose bytes end inside one of its parts (a file cut short):
// EInOutError code 100, with the part it ends before ("sound details").
class ECutShort : public EInOutError {
public:
  explicit ECutShort(std::string part);
  std::string Part;
  // What the user is told, before the file's name.
  std::string Text() const { return "The file ends before its " + Part + ", as if cut short"; }
};
// What the user is told of a level file of no bytes at all.
inline constexpr const char* kEmptyFileText = "The file is empty";

// Reads the little-endian word at the start of bytes; raises code 100 when
// there are fewer than four bytes.
uint32_t VersionWordOf(std::span<const uint8_t> bytes);

// Fills level from a whole level file's bytes in the layout of gameVersion,
// Version included; bytes after the sample indices go to
// Trailing. Fields outside that layout keep their values. A file that ends
// before its layout does, or whose counts need more bytes than remain, raises
// EInOutError code 100, or ELayoutMismatch when a count needs several times
// the bytes of the whole file; level may then be half-filled, so callers parse into
// a working copy.
//
// With an owner, the level's opaque blocks refer to bytes instead of copying
// them, and keep owner alive (see ImageOwner, BorrowedImage).
void ReadLevelBytes(std::span<const uint8_t> bytes, Game gameVersion, TR2_Nivel& level,
                    std::shared_ptr<const void> owner = nullptr);

// Brings the bytes [from, to) of a file image into memory, and gives where
// they are there; they stay until the next call.
using ImageLoader = std::function<const uint8_t*(size_t from, size_t to)>;

// Fills level from a file image of size bytes, of which load() brings each
// stretch into memory as it is read, as ReadLevelBytes does but for the
// opaque blocks (textiles, room geometry, meshes, frames, samples...): those
// are left unread and empty, their counts kept, so that a level read for its
// records (a listing, a comparison, a check of its cues) reads a fraction of
// the file. Such a level is never written: writing it raises
// std::logic_error.
void ReadLevelRecords(size_t size, Game gameVersion, TR2_Nivel& level, const ImageLoader& load);

// The owner of a shared file image, for ReadLevelBytes.
inline std::shared_ptr<const void> ImageOwner(const std::shared_ptr<const Bytes>& image) { return image; }
// An owner that keeps nothing alive: the caller promises that bytes outlive
// every use of the level read from them (a check that parses, compares and
// moves on without copying the blocks).
inline std::shared_ptr<const void> BorrowedImage(std::span<const uint8_t> bytes) {
  return std::shared_ptr<const void>(std::shared_ptr<const void>(), bytes.data() ? bytes.data() : reinterpret_cast<const uint8_t*>(""));
}

// The whole level file of level in the layout of gameVersion, Trailing last.
// Raises std::logic_error when an array holds fewer elements than its count.
std::vector<uint8_t> WriteLevelBytes(const TR2_Nivel& level, Game gameVersion);

// The same file as pieces to be written one after another, without building
// it in one buffer: the large blocks as they lie in level's memory (for a
// loaded level, the file image they were read from), everything else
// gathered into Small. The pieces are valid while level and the result are
// alive and unchanged.
struct LevelPieces {
  Bytes Small;
  std::vector<std::span<const uint8_t>> Pieces;
  size_t Size = 0;
};
LevelPieces GatherLevelBytes(const TR2_Nivel& level, Game gameVersion);

// Where the bytes WriteLevelBytes would give first differ from bytes (the
// shorter length when one is a prefix of the other), or kNoDifference;
// compares as it walks the layout, with no output buffer.
constexpr size_t kNoDifference = static_cast<size_t>(-1);
size_t FirstDifference(const TR2_Nivel& level, Game game, std::span<const uint8_t> bytes);

}  // namespace halvesk
