#include "level/level_layout.h"

#include "level/game_rules.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "level/embedded_data.h"
#include "platform/errors.h"

namespace halvesk {
namespace {

// The smallest room block on disk (all counts zero, TR1): bounds the room
// count by the bytes that remain.
constexpr uint64_t kMinRoomBytes = 44;

// Reads the layout from memory. Every count is checked against the bytes
// that remain before anything is allocated. Opaque blocks refer to the
// image when it has an owner to keep it alive, and are copied otherwise.
//
// A reader of parts has one stretch of the image in memory at a time: it
// brings each in through its loader before it reads it, and leaves the
// opaque blocks unread and empty (their counts kept), so that a level read
// for its records reads a fraction of the file.
class Reader {
public:
  static constexpr bool kReading = true;
  explicit Reader(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner = nullptr)
      : p_(bytes.data()), size_(bytes.size()), owner_(std::move(owner)), loadedTo_(bytes.size()) {}
  Reader(size_t size, const ImageLoader& loader) : size_(size), loader_(&loader) {}

  size_t Position() const { return pos_; }

  // Checks that n bytes remain, and has them in memory.
  void Require(uint64_t n) {
    Remains(n);
    if (pos_ < loadedFrom_ || pos_ + n > loadedTo_) Load(n);
  }
  void Part(const char* name) { part_ = name; }

  template <class T>
  void Value(T& v) {
    static_assert(std::is_integral_v<T>);
    Require(sizeof(T));
    std::make_unsigned_t<T> u = 0;
    const uint8_t* at = Here();
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(at[i]) << (8 * i);
    v = static_cast<T>(u);
    pos_ += sizeof(T);
  }

  // Reads a count and checks that bytesPerElement × count bytes remain. A
  // count that asks for several times the bytes of the whole file is no
  // count of this layout: the file is of another layout (a demo, a console
  // port), not one cut short. (Misread counts land far past the file; a
  // real count of a file cut short needs more than the rest of the file,
  // not several times all of it, unless the file was cut to a sliver.)
  template <class T>
  void Count(T& count, uint64_t bytesPerElement) {
    Value(count);
    const uint64_t n = static_cast<uint64_t>(count) * bytesPerElement;
    // The first count (the textiles) lies where every PC layout puts it:
    // a file that fails there is cut short, however early.
    if (n / 4 > size_ && !firstCount_) throw ELayoutMismatch("its layout does not match");
    firstCount_ = false;
    Remains(n);
  }

  template <size_t N>
  void Fixed(std::array<uint8_t, N>& a) {
    Require(N);
    std::memcpy(a.data(), Here(), N);
    pos_ += N;
  }

  void Opaque(Block& b, uint64_t n) {
    if (loader_) {
      Remains(n);
      b = Block();
      pos_ += n;
      return;
    }
    Keep(b, n);
  }

  template <class T, size_t N>
  void Words(std::array<T, N>& a) {
    Require(N * sizeof(T));
    for (T& w : a) Value(w);
  }

  template <class T>
  void Words(std::vector<T>& v, uint64_t count) {
    Require(count * sizeof(T));
    v.resize(count);
    for (T& w : v) Value(w);
  }

  // Sizes v to count (elements already there keep fields the layout skips)
  // and reads each element with each(). The caller has bounded count.
  template <class T, class F>
  void Records(std::vector<T>& v, uint64_t count, F&& each) {
    v.resize(count);
    for (uint64_t i = 0; i < count; ++i) each(v[i]);
  }

  // What follows the layout is kept by every reader: it may hold data that
  // engines read.
  void Rest(Block& b) { Keep(b, size_ - pos_); }

private:
  void Remains(uint64_t n) const {
    if (n > size_ - pos_) throw ECutShort(part_);
  }
  void Keep(Block& b, uint64_t n) {
    Require(n);
    if (owner_) {
      b = halvesk::Block(owner_, Here(), n);
    } else {
      b.assign(Here(), Here() + n);
    }
    pos_ += n;
  }
  // The byte at the position, in the stretch in memory.
  const uint8_t* Here() const { return p_ + (pos_ - loadedFrom_); }
  // Brings in the stretch from here that holds the next n bytes, and as
  // much after it as one read takes anyway.
  void Load(uint64_t n) {
    loadedFrom_ = pos_;
    loadedTo_ = pos_ + std::max<uint64_t>(n, std::min<uint64_t>(kLoadBytes, size_ - pos_));
    p_ = (*loader_)(loadedFrom_, loadedTo_);
  }
  static constexpr uint64_t kLoadBytes = 64 * 1024;

  const uint8_t* p_ = nullptr;  // the bytes from loadedFrom_ on
  size_t size_;
  bool firstCount_ = true;
  const char* part_ = "version word";
  std::shared_ptr<const void> owner_;
  const ImageLoader* loader_ = nullptr;
  size_t pos_ = 0;
  size_t loadedFrom_ = 0, loadedTo_ = 0;
};

// Counts the bytes a level will take, so the writer allocates once.
class Sizer {
public:
  static constexpr bool kReading = false;
  size_t Position() const { return n_; }
  void Require(uint64_t) const {}
  void Part(const char*) {}
  template <class T>
  void Value(T&) { n_ += sizeof(T); }
  template <class T>
  void Count(T&, uint64_t) { n_ += sizeof(T); }
  template <size_t N>
  void Fixed(std::array<uint8_t, N>&) { n_ += N; }
  void Opaque(Block&, uint64_t n) { n_ += n; }
  template <class T, size_t N>
  void Words(std::array<T, N>&) { n_ += N * sizeof(T); }
  template <class T>
  void Words(std::vector<T>&, uint64_t count) { n_ += count * sizeof(T); }
  template <class T, class F>
  void Records(std::vector<T>& v, uint64_t count, F&& each) {
    CheckHolds(v.size(), count);
    for (uint64_t i = 0; i < count; ++i) each(v[i]);
  }
  void Rest(Block& b) { n_ += b.size(); }

  static void CheckHolds(size_t have, uint64_t count) {
    if (have < count) throw std::logic_error("level array shorter than its count");
  }

private:
  size_t n_ = 0;
};

// Emits the layout byte by byte, in the order Sizer counts, to Out: a buffer
// sized beforehand (MemoryOut) or the bytes it should equal (CompareOut).
template <class Out>
class Emitter {
public:
  static constexpr bool kReading = false;
  explicit Emitter(Out out) : out_(out) {}
  size_t Position() const { return pos_; }
  void Require(uint64_t) const {}
  void Part(const char*) {}
  const Out& Output() const { return out_; }

  template <class T>
  void Value(T& v) {
    static_assert(std::is_integral_v<T>);
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
    Put(bytes, sizeof(T));
  }
  template <class T>
  void Count(T& count, uint64_t) { Value(count); }
  template <size_t N>
  void Fixed(std::array<uint8_t, N>& a) { Put(a.data(), N); }
  void Opaque(Block& b, uint64_t n) {
    Sizer::CheckHolds(b.size(), n);
    Put(b.data(), n);
  }
  template <class T, size_t N>
  void Words(std::array<T, N>& a) {
    for (T& w : a) Value(w);
  }
  template <class T>
  void Words(std::vector<T>& v, uint64_t count) {
    Sizer::CheckHolds(v.size(), count);
    for (uint64_t i = 0; i < count; ++i) Value(v[i]);
  }
  template <class T, class F>
  void Records(std::vector<T>& v, uint64_t count, F&& each) {
    Sizer::CheckHolds(v.size(), count);
    for (uint64_t i = 0; i < count; ++i) each(v[i]);
  }
  void Rest(Block& b) { Put(b.data(), b.size()); }

private:
  void Put(const uint8_t* p, size_t n) {
    out_.Put(pos_, p, n);
    pos_ += n;
  }
  Out out_;
  size_t pos_ = 0;
};

struct MemoryOut {
  uint8_t* Data;
  void Put(size_t at, const uint8_t* p, size_t n) {
    if (n) std::memcpy(Data + at, p, n);
  }
};

// Compares instead of writing, and keeps the first position that differs.
struct CompareOut {
  std::span<const uint8_t> Expected;
  size_t Difference = kNoDifference;
  void Put(size_t at, const uint8_t* p, size_t n) {
    if (Difference != kNoDifference || n == 0) return;
    const size_t fits = at >= Expected.size() ? 0 : std::min(n, Expected.size() - at);
    // A block read from these very bytes is equal where it lies.
    if (fits == n && (Expected.data() + at == p || std::memcmp(Expected.data() + at, p, n) == 0)) return;
    size_t i = 0;
    while (i < fits && Expected[at + i] == p[i]) ++i;
    Difference = at + i;
  }
};

// Gathers the file as pieces: blocks of kOwnPiece bytes or more stay where
// they lie and become pieces of their own; everything between them is copied
// into one buffer of small bytes.
constexpr size_t kOwnPiece = 64 * 1024;
struct PiecesOut {
  struct Piece {
    const uint8_t* Data;  // null for a run of the small bytes
    size_t From, Length;
  };
  Bytes* Small;
  std::vector<Piece>* Pieces;
  void Put(size_t, const uint8_t* p, size_t n) {
    if (n == 0) return;
    if (n >= kOwnPiece) {
      Pieces->push_back({p, 0, n});
      return;
    }
    if (Pieces->empty() || Pieces->back().Data) Pieces->push_back({nullptr, Small->size(), 0});
    Small->insert(Small->end(), p, p + n);
    Pieces->back().Length += n;
  }
};

using Writer = Emitter<MemoryOut>;
using Comparer = Emitter<CompareOut>;

template <class Ar>
void TransferRoom(Ar& ar, TR2_Room& r, const GameRules& g) {
  ar.Fixed(r.Info);
  ar.Value(r.NumDataWords);

  TR2_Room_Data& d = r.RoomData;
  ar.Count(d.NumVertices, g.RoomVertexBytes);
  ar.Records(d.Vertices, d.NumVertices, [&](TR2_Vertex& v) {
    ar.Value(v.Coords[0]);
    ar.Value(v.Coords[1]);
    ar.Value(v.Coords[2]);
    ar.Value(v.Lighting1);
    if (g.SecondIntensities) {
      ar.Value(v.Attributes);
      ar.Value(v.Lighting2);
    }
  });
  ar.Count(d.NumRectangles, 10);
  ar.Opaque(d.Rectangles, 10ull * d.NumRectangles);
  ar.Count(d.NumTriangles, 8);
  ar.Opaque(d.Triangles, 8ull * d.NumTriangles);
  ar.Count(d.NumSprites, 4);
  ar.Opaque(d.Sprites, 4ull * d.NumSprites);

  ar.Count(r.NumPortals, 32);
  ar.Opaque(r.Portals, 32ull * r.NumPortals);

  ar.Value(r.NumZSectors);
  ar.Value(r.NumXSectors);
  const uint64_t sectors = static_cast<uint64_t>(r.NumZSectors) * r.NumXSectors;
  ar.Require(8 * sectors);
  ar.Records(r.Sectors, sectors, [&](TR2_Sector& s) {
    // File order: RoomBelow, Floor, RoomAbove, Ceiling.
    ar.Value(s.FDIndex);
    ar.Value(s.BoxIndex);
    ar.Value(s.RoomBelow);
    ar.Value(s.Floor);
    ar.Value(s.RoomAbove);
    ar.Value(s.Ceiling);
  });

  ar.Value(r.AmbientIntensity1);
  if (g.SecondIntensities) ar.Value(r.AmbientIntensity2);
  if (g.RoomLightMode) ar.Value(r.LightMode);

  ar.Count(r.NumLights, g.RoomLightBytes);
  ar.Records(r.Lights, r.NumLights, [&](TR2_Light& l) {
    ar.Value(l.X);
    ar.Value(l.Y);
    ar.Value(l.Z);
    ar.Value(l.Intensity1);
    if (g.SecondIntensities) ar.Value(l.Intensity2);
    ar.Value(l.Fade1);
    if (g.SecondIntensities) ar.Value(l.Fade2);
  });

  ar.Count(r.NumStaticMeshes, g.RoomStaticMeshBytes);
  ar.Records(r.StaticMeshes, r.NumStaticMeshes, [&](TR2_Room_Mesh& m) {
    ar.Value(m.X);
    ar.Value(m.Y);
    ar.Value(m.Z);
    ar.Value(m.Rotation);
    ar.Value(m.Intensity1);
    if (g.SecondIntensities) ar.Value(m.Intensity2);
    ar.Value(m.ObjectID);
  });

  ar.Value(r.AlternateRoom);
  ar.Value(r.Flags);
  if (g.RoomTail) ar.Fixed(r.TR3Tail);
}

template <class Ar>
void TransferAnimation(Ar& ar, TR2_Animation& a) {
  ar.Value(a.FrameOffset);
  ar.Value(a.FrameRate);
  ar.Value(a.FrameSize);
  ar.Value(a.StateID);
  ar.Value(a.Speed);
  ar.Value(a.Accel);
  ar.Value(a.FrameStart);
  ar.Value(a.FrameEnd);
  ar.Value(a.NextAnimation);
  ar.Value(a.NextFrame);
  ar.Value(a.NumStateChanges);
  ar.Value(a.StateChangeOffset);
  ar.Value(a.NumAnimCommands);
  ar.Value(a.AnimCommand);
}

template <class Ar>
void TransferMoveable(Ar& ar, TR2_Moveable& m) {
  ar.Value(m.ObjectID);
  ar.Value(m.NumMeshes);
  ar.Value(m.StartingMesh);
  ar.Value(m.MeshTree);
  ar.Value(m.FrameOffset);
  ar.Value(m.Animation);
}

template <class Ar>
void TransferItem(Ar& ar, TR2_Item& it, const GameRules& g) {
  ar.Value(it.ObjectID);
  ar.Value(it.Room);
  ar.Value(it.X);
  ar.Value(it.Y);
  ar.Value(it.Z);
  ar.Value(it.Angle);
  ar.Value(it.Intensity1);
  if (g.SecondIntensities) ar.Value(it.Intensity2);
  ar.Value(it.Flags);
}

template <class Ar>
void TransferSoundDetails(Ar& ar, TR2_SoundDetails& s) {
  ar.Value(s.Sample);
  ar.Value(s.Volume);
  ar.Value(s.Chance);
  ar.Value(s.Characteristics);
}

// A counted block of fixed-size opaque records.
template <class Ar, class C>
void CountedBlock(Ar& ar, C& count, Block& block, uint64_t recordBytes) {
  ar.Count(count, recordBytes);
  ar.Opaque(block, recordBytes * count);
}

// The level file, row by row in file order; each part named for the
// message of a file that ends inside it.
template <class Ar>
void TransferLevel(Ar& ar, TR2_Nivel& l, Game game) {
  const GameRules& g = RulesOf(game);
  ar.Value(l.Version);
  ar.Part("palette");
  if (g.HasPalette16) {
    ar.Fixed(l.Palette);
    ar.Fixed(l.Palette16);
  }
  ar.Part("textiles");
  ar.Count(l.NumTextiles, g.HasPalette16 ? kTextile8Bytes + kTextile16Bytes : kTextile8Bytes);
  ar.Opaque(l.Textile8, static_cast<uint64_t>(kTextile8Bytes) * l.NumTextiles);
  if (g.HasPalette16) ar.Opaque(l.Textile16, static_cast<uint64_t>(kTextile16Bytes) * l.NumTextiles);
  ar.Fixed(l.Reserved);

  ar.Part("rooms");
  ar.Count(l.NumRooms, kMinRoomBytes);
  ar.Records(l.Rooms, l.NumRooms, [&](TR2_Room& r) { TransferRoom(ar, r, g); });

  ar.Part("floor data");
  CountedBlock(ar, l.NumFloorData, l.FloorData, 2);
  ar.Part("meshes");
  CountedBlock(ar, l.NumMeshData, l.MeshData, 2);
  ar.Part("mesh pointers");
  CountedBlock(ar, l.NumMeshPointers, l.MeshPointers, 4);

  ar.Part("animations");
  ar.Count(l.NumAnimations, 32);
  ar.Records(l.Animations, l.NumAnimations, [&](TR2_Animation& a) { TransferAnimation(ar, a); });
  ar.Part("state changes");
  CountedBlock(ar, l.NumStateChanges, l.StateChanges, 6);
  ar.Part("animation dispatches");
  CountedBlock(ar, l.NumAnimDispatches, l.AnimDispatches, 8);
  ar.Part("animation commands");
  ar.Count(l.NumAnimCommandWords, 2);
  ar.Words(l.AnimCommands, l.NumAnimCommandWords);
  ar.Part("mesh trees");
  CountedBlock(ar, l.NumMeshTrees, l.MeshTrees, 4);
  ar.Part("animation frames");
  CountedBlock(ar, l.NumFrames, l.Frames, 2);

  ar.Part("moveables");
  ar.Count(l.NumMoveables, 18);
  ar.Records(l.Moveables, l.NumMoveables, [&](TR2_Moveable& m) { TransferMoveable(ar, m); });
  ar.Part("static meshes");
  CountedBlock(ar, l.NumStaticMeshes, l.StaticMeshes, 32);

  ar.Part("object textures");
  if (!g.ObjectTexturesAfterZones) CountedBlock(ar, l.NumObjectTextures, l.ObjectTextures, 20);
  ar.Part("sprite textures");
  CountedBlock(ar, l.NumSpriteTextures, l.SpriteTextures, 16);
  ar.Part("sprite sequences");
  CountedBlock(ar, l.NumSpriteSequences, l.SpriteSequences, 8);
  // The demo releases keep one block here that the full games keep after
  // the items: TR1's palette, TR2's light map.
  const bool demo = l.DemoLayout && g.HasDemoLayout;
  const bool paletteEarly = demo && g.PaletteAfterItems, lightMapEarly = demo && !g.PaletteAfterItems;
  if (paletteEarly) {
    ar.Part("palette");
    ar.Fixed(l.Palette);
  }
  if (lightMapEarly) {
    ar.Part("light map");
    ar.Fixed(l.LightMap);
  }
  ar.Part("cameras");
  CountedBlock(ar, l.NumCameras, l.Cameras, 16);
  ar.Part("sound sources");
  CountedBlock(ar, l.NumSoundSources, l.SoundSources, 16);

  // Boxes, then overlaps, then the zones, which have no count of their own.
  ar.Part("boxes");
  CountedBlock(ar, l.NumBoxes, g.BoxesTR1 ? l.BoxesTR1 : l.BoxesTR2, g.BoxBytes);
  ar.Part("overlaps");
  CountedBlock(ar, l.NumOverlaps, l.Overlaps, 2);
  ar.Part("zones");
  ar.Opaque(l.Zones, static_cast<uint64_t>(g.ZoneBytes) * l.NumBoxes);
  ar.Part("animated textures");
  CountedBlock(ar, l.NumAnimatedTextures, l.AnimatedTextures, 2);
  ar.Part("object textures");
  if (g.ObjectTexturesAfterZones) CountedBlock(ar, l.NumObjectTextures, l.ObjectTextures, 20);

  ar.Part("items");
  ar.Count(l.NumItems, g.ItemBytes);
  ar.Records(l.Items, l.NumItems, [&](TR2_Item& it) { TransferItem(ar, it, g); });
  ar.Part("light map");
  if (!lightMapEarly) ar.Fixed(l.LightMap);
  if (g.PaletteAfterItems && !paletteEarly) ar.Fixed(l.Palette);
  ar.Part("cinematic frames");
  CountedBlock(ar, l.NumCinematicFrames, l.CinematicFrames, 16);
  ar.Part("demo data");
  CountedBlock(ar, l.NumDemoData, l.DemoData, 1);

  ar.Part("sound map");
  if (g.SoundMapSize == kSoundMapTR1Size) {
    ar.Words(l.SoundMapTR1);
  } else {
    ar.Words(l.SoundMapTR2);
  }
  ar.Part("sound details");
  ar.Count(l.NumSoundDetails, 8);
  ar.Records(l.SoundDetails, l.NumSoundDetails, [&](TR2_SoundDetails& s) { TransferSoundDetails(ar, s); });

  ar.Part("samples");
  if (g.SamplesInLevel) {
    ar.Count(l.NumSamples, 1);
    if constexpr (Ar::kReading) {
      if (l.NumSamples != 0) l.SamplesBase = static_cast<int32_t>(ar.Position());
    }
    ar.Opaque(l.Samples, l.NumSamples);
  }
  ar.Part("sample indices");
  ar.Count(l.NumSampleIndices, 4);
  ar.Words(l.SampleIndices, l.NumSampleIndices);
  ar.Rest(l.Trailing);
}

}  // namespace

ECutShort::ECutShort(std::string part) : EInOutError(kReadBeyondEnd, IoErrorText(kReadBeyondEnd)), Part(std::move(part)) {}

VersionVerdict ClassifyVersion(uint32_t word) {
  switch (word) {
    case kVersionTR1: return {1, Game::TR1, Refusal::None};
    case kVersionTR2: return {2, Game::TR2, Refusal::None};
    case kVersionTR3a:
    case kVersionTR3b: return {3, Game::TR3, Refusal::None};
    case kVersionTextures: return {-1, std::nullopt, Refusal::TexturesOnly};
    default: return {-1, std::nullopt, Refusal::NotALevel};
  }
}

uint32_t VersionWordOf(std::span<const uint8_t> bytes) {
  Reader reader(bytes);
  uint32_t word = 0;
  reader.Value(word);
  return word;
}

namespace {

// Reads the full games' layout first; a TR1 or TR2 file it does not fit may
// be of a demo release, whose version word is the same. When neither fits,
// what the full layout found is told. makeReader() gives a reader from the
// image's start.
template <class MakeReader>
void ReadEitherLayout(Game gameVersion, TR2_Nivel& level, MakeReader&& makeReader) {
  level.DemoLayout = false;
  std::exception_ptr full;
  try {
    Reader reader = makeReader();
    TransferLevel(reader, level, gameVersion);
    level.Embedded = ReadEmbeddedData(level.Trailing, gameVersion);
    return;
  } catch (const ELayoutMismatch&) {
    full = std::current_exception();
  } catch (const EInOutError& e) {
    if (e.ErrorCode != kReadBeyondEnd) throw;
    full = std::current_exception();
  }
  if (!RulesOf(gameVersion).HasDemoLayout) std::rethrow_exception(full);
  level.DemoLayout = true;
  try {
    Reader reader = makeReader();
    TransferLevel(reader, level, gameVersion);
    level.Embedded = ReadEmbeddedData(level.Trailing, gameVersion);
  } catch (const Exception&) {
    level.DemoLayout = false;
    std::rethrow_exception(full);
  }
}

}  // namespace

void ReadLevelBytes(std::span<const uint8_t> bytes, Game gameVersion, TR2_Nivel& level, std::shared_ptr<const void> owner) {
  ReadEitherLayout(gameVersion, level, [&] { return Reader(bytes, owner); });
}

void ReadLevelRecords(size_t size, Game gameVersion, TR2_Nivel& level, const ImageLoader& load) {
  ReadEitherLayout(gameVersion, level, [&] { return Reader(size, load); });
}

std::vector<uint8_t> WriteLevelBytes(const TR2_Nivel& level, Game gameVersion) {
  // The layout functions take the record by reference for both directions;
  // the sizer and the writer only read it.
  auto& l = const_cast<TR2_Nivel&>(level);
  Sizer sizer;
  TransferLevel(sizer, l, gameVersion);
  std::vector<uint8_t> out(sizer.Position());
  Writer writer(MemoryOut{out.data()});
  TransferLevel(writer, l, gameVersion);
  return out;
}

LevelPieces GatherLevelBytes(const TR2_Nivel& level, Game game) {
  auto& l = const_cast<TR2_Nivel&>(level);
  LevelPieces out;
  std::vector<PiecesOut::Piece> pieces;
  Emitter<PiecesOut> gatherer(PiecesOut{&out.Small, &pieces});
  TransferLevel(gatherer, l, game);
  out.Size = gatherer.Position();
  out.Pieces.reserve(pieces.size());
  for (const PiecesOut::Piece& p : pieces)
    out.Pieces.emplace_back(p.Data ? p.Data : out.Small.data() + p.From, p.Length);
  return out;
}

size_t FirstDifference(const TR2_Nivel& level, Game game, std::span<const uint8_t> bytes) {
  auto& l = const_cast<TR2_Nivel&>(level);
  Comparer comparer(CompareOut{bytes});
  TransferLevel(comparer, l, game);
  const size_t difference = comparer.Output().Difference;
  if (difference != kNoDifference) return difference;
  return comparer.Position() == bytes.size() ? kNoDifference : std::min(comparer.Position(), bytes.size());
}

}  // namespace halvesk
