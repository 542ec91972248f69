// The level record: a whole Tomb Raider I, II or III level in memory.
//
// The editor interprets only the moveables, animations, the anim command
// stream, the sound maps, sound details and sample indices; everything else
// is kept as read so that it can be written back byte for byte. Records that
// are shorter in TR1 files (vertices, lights, room static meshes, items) have
// the full TR2/TR3 shape here; a TR1 load leaves the fields it lacks alone.
//
// Every array is preceded by its count; the count is what a save writes and
// what bounds every loop, and the array holds at least that many elements.
// Opaque records are kept as blocks of bytes (count × their size on disk).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace halvesk {

// The three games whose layouts the editor knows. A Game is made only where a
// version word is classified (ClassifyVersion) or from the window's
// GameVersion (GameOf), so the layout code never sees another value.
enum class Game : int { TR1 = 1, TR2 = 2, TR3 = 3 };

// The game of a GameVersion of 1, 2 or 3; nothing for any other value.
// The GameVersion of a game: 1, 2 or 3.
inline int VersionOf(Game game) { return static_cast<int>(game); }

inline std::optional<Game> GameOf(int gameVersion) {
  if (gameVersion >= 1 && gameVersion <= 3) return static_cast<Game>(gameVersion);
  return std::nullopt;
}

using Bytes = std::vector<uint8_t>;

struct EmbeddedData;

// An opaque run of a level's bytes: textures, geometry, samples, whatever the
// editor keeps without interpreting. Its bytes never change once made, so a
// block read from a file's image simply refers to that image (which it keeps
// alive), copies of a block share its bytes, and a load copies only what the
// editor may change.
class Block {
public:
  Block() = default;
  // A block of its own with a copy of bytes.
  Block(const Bytes& bytes) { assign(bytes.data(), bytes.data() + bytes.size()); }
  // A block that refers to n bytes at p inside an image that owner keeps.
  Block(std::shared_ptr<const void> owner, const uint8_t* p, size_t n) : owner_(std::move(owner)), data_(p), size_(n) {}

  void assign(const uint8_t* first, const uint8_t* last) {
    auto own = std::make_shared<Bytes>(first, last);
    data_ = own->data();
    size_ = own->size();
    owner_ = std::move(own);
  }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }
  uint8_t front() const { return data_[0]; }
  uint8_t operator[](size_t i) const { return data_[i]; }

  friend bool operator==(const Block& a, const Block& b) {
    return a.size_ == b.size_ && (a.data_ == b.data_ || a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
  }
  friend bool operator==(const Block& a, const Bytes& b) { return a == Block(nullptr, b.data(), b.size()); }

private:
  std::shared_ptr<const void> owner_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Record sizes on disk.
constexpr uint32_t kTextile8Bytes = 65536;
constexpr uint32_t kTextile16Bytes = 131072;
constexpr uint32_t kLightMapBytes = 8192;
constexpr int kSoundMapTR1Size = 256;
constexpr int kSoundMapTR2Size = 370;

struct TR2_Vertex {  // 12 bytes on disk for TR2/TR3, 8 for TR1
  std::array<int16_t, 3> Coords{};
  uint16_t Lighting1 = 0;
  uint16_t Attributes = 0;  // not in TR1 files
  uint16_t Lighting2 = 0;   // not in TR1 files
};

// On disk the byte fields run RoomBelow, Floor, RoomAbove, Ceiling.
struct TR2_Sector {  // 8 bytes on disk
  uint16_t FDIndex = 0;
  uint16_t BoxIndex = 0;
  uint8_t RoomBelow = 0;
  uint8_t RoomAbove = 0;
  uint8_t Floor = 0;
  uint8_t Ceiling = 0;
};

struct TR2_Light {  // 24 bytes on disk for TR2/TR3, 18 for TR1
  int32_t X = 0, Y = 0, Z = 0;
  uint16_t Intensity1 = 0;
  uint16_t Intensity2 = 0;  // not in TR1 files
  uint32_t Fade1 = 0;
  uint32_t Fade2 = 0;  // not in TR1 files
};

struct TR2_Room_Mesh {  // 20 bytes on disk for TR2/TR3, 18 for TR1
  int32_t X = 0, Y = 0, Z = 0;
  uint16_t Rotation = 0;
  uint16_t Intensity1 = 0;
  uint16_t Intensity2 = 0;  // not in TR1 files
  uint16_t ObjectID = 0;
};

struct TR2_Item {  // 24 bytes on disk for TR2/TR3, 22 for TR1
  uint16_t ObjectID = 0;
  uint16_t Room = 0;
  int32_t X = 0, Y = 0, Z = 0;
  uint16_t Angle = 0;
  uint16_t Intensity1 = 0;
  uint16_t Intensity2 = 0;  // not in TR1 files
  uint16_t Flags = 0;
};

struct TR2_Moveable {  // 18 bytes on disk
  uint32_t ObjectID = 0;
  uint16_t NumMeshes = 0;
  uint16_t StartingMesh = 0;
  uint32_t MeshTree = 0;
  uint32_t FrameOffset = 0;
  uint16_t Animation = 0;  // first animation; 0xFFFF = none
};

struct TR2_Animation {  // 32 bytes on disk
  uint32_t FrameOffset = 0;
  uint8_t FrameRate = 0;
  uint8_t FrameSize = 0;
  uint16_t StateID = 0;
  int32_t Speed = 0;
  int32_t Accel = 0;
  uint16_t FrameStart = 0;
  uint16_t FrameEnd = 0;
  uint16_t NextAnimation = 0;
  uint16_t NextFrame = 0;
  uint16_t NumStateChanges = 0;
  uint16_t StateChangeOffset = 0;
  uint16_t NumAnimCommands = 0;  // commands (not words) in the animation's block
  uint16_t AnimCommand = 0;      // first word of the block in AnimCommands
};

struct TR2_SoundDetails {  // 8 bytes on disk
  uint16_t Sample = 0;  // first entry in SampleIndices
  int16_t Volume = 0;
  int16_t Chance = 0;
  uint16_t Characteristics = 0;  // bits 2-7: number of samples
};

struct TR2_Room_Data {
  uint16_t NumVertices = 0;
  uint16_t NumRectangles = 0;
  uint16_t NumTriangles = 0;
  uint16_t NumSprites = 0;
  std::vector<TR2_Vertex> Vertices;
  Block Rectangles;  // 10-byte records
  Block Triangles;   // 8-byte records
  Block Sprites;     // 4-byte records
};

struct TR2_Room {
  std::array<uint8_t, 16> Info{};
  uint32_t NumDataWords = 0;  // carried through, never recomputed
  TR2_Room_Data RoomData;
  uint16_t NumPortals = 0;
  uint16_t NumZSectors = 0;
  uint16_t NumXSectors = 0;
  uint16_t NumLights = 0;
  uint16_t NumStaticMeshes = 0;
  uint16_t Flags = 0;
  uint16_t LightMode = 0;  // TR2 files only
  uint16_t AmbientIntensity1 = 0;
  uint16_t AmbientIntensity2 = 0;  // TR2 and TR3 files
  uint16_t AlternateRoom = 0;
  Block Portals;                     // 32-byte records
  std::vector<TR2_Sector> Sectors;   // NumZSectors × NumXSectors
  std::vector<TR2_Light> Lights;
  std::vector<TR2_Room_Mesh> StaticMeshes;
  std::array<uint8_t, 3> TR3Tail{};  // TR3 files only
};

struct TR2_Nivel {
  uint32_t Version = 0;
  std::array<uint8_t, 768> Palette{};
  std::array<uint8_t, 1024> Palette16{};  // TR2 and TR3
  uint32_t NumTextiles = 0;
  Block Textile8;   // NumTextiles × 65536
  Block Textile16;  // NumTextiles × 131072, TR2 and TR3
  std::array<uint8_t, 4> Reserved{};
  uint16_t NumRooms = 0;
  std::vector<TR2_Room> Rooms;
  uint32_t NumFloorData = 0;
  Block FloorData;  // 16-bit words
  uint32_t NumMeshData = 0;
  Block MeshData;  // 16-bit words
  uint32_t NumMeshPointers = 0;
  Block MeshPointers;  // 32-bit words
  uint32_t NumAnimations = 0;
  std::vector<TR2_Animation> Animations;
  uint32_t NumStateChanges = 0;
  Block StateChanges;  // 6-byte records
  uint32_t NumAnimDispatches = 0;
  Block AnimDispatches;  // 8-byte records
  uint32_t NumAnimCommandWords = 0;
  std::vector<int16_t> AnimCommands;
  uint32_t NumMeshTrees = 0;
  Block MeshTrees;  // 32-bit words
  uint32_t NumFrames = 0;
  Block Frames;  // 16-bit words
  uint32_t NumMoveables = 0;
  std::vector<TR2_Moveable> Moveables;
  uint32_t NumStaticMeshes = 0;
  Block StaticMeshes;  // 32-byte records
  uint32_t NumSpriteTextures = 0;
  Block SpriteTextures;  // 16-byte records
  uint32_t NumSpriteSequences = 0;
  Block SpriteSequences;  // 8-byte records
  uint32_t NumCameras = 0;
  Block Cameras;  // 16-byte records
  uint32_t NumSoundSources = 0;
  Block SoundSources;  // 16-byte records
  uint32_t NumBoxes = 0;
  Block BoxesTR1;  // 20-byte records
  Block BoxesTR2;  // 8-byte records
  uint32_t NumOverlaps = 0;
  Block Overlaps;  // 16-bit words
  Block Zones;     // 6 (TR1) or 10 (TR2/TR3) 16-bit words per box
  uint32_t NumAnimatedTextures = 0;
  Block AnimatedTextures;  // 16-bit words
  uint32_t NumObjectTextures = 0;
  Block ObjectTextures;  // 20-byte records
  uint32_t NumItems = 0;
  std::vector<TR2_Item> Items;
  std::array<uint8_t, kLightMapBytes> LightMap{};
  uint16_t NumCinematicFrames = 0;
  Block CinematicFrames;  // 16-byte records
  uint16_t NumDemoData = 0;
  Block DemoData;
  std::array<int16_t, kSoundMapTR1Size> SoundMapTR1{};
  std::array<int16_t, kSoundMapTR2Size> SoundMapTR2{};
  uint32_t NumSoundDetails = 0;
  std::vector<TR2_SoundDetails> SoundDetails;
  uint32_t NumSampleIndices = 0;
  std::vector<uint32_t> SampleIndices;
  uint32_t NumSamples = 0;  // TR1 only
  int32_t SamplesBase = 0;  // offset of Samples in the level's bytes; set by a TR1 load with samples
  Block Samples;            // TR1 only: RIFF/WAVE images one after another
  // Not stored: the samples as the level's file holds them at SamplesBase,
  // set when the level is read or written. Samples that differ (a sound
  // brought in or removed since) are played from the level, not the file.
  Block SamplesInFile;
  // The level is laid out as the demo releases lay it out (TR1's palette,
  // TR2's light map, after the sprite sequences) and is written back so.
  bool DemoLayout = false;
  // Bytes that follow the sample indices in the file (some engines append
  // data there); kept so that a save does not lose them.
  Block Trailing;
  // Trailing read as sound data embedded for TRX, when it starts so (see
  // embedded_data.h); null otherwise. Set with Trailing, never apart.
  std::shared_ptr<const EmbeddedData> Embedded;
  // Outside the layout: for a level that came in a ZLIB container, the
  // bytes that followed its zlib stream and how many of them the
  // container's C counted. A plain save writes them after Trailing (where
  // they then are the plain file's trailing bytes); a container save puts
  // them back after the stream.
  Bytes ContainerTail;
  int32_t TailInStream = 0;
};

}  // namespace halvesk
