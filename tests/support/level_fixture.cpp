/*
 * Writes test data byte by byte: whole levels for the three games, WAV images, sound banks and the
 * compressed sound trailer that can follow a level. A level is emitted strictly in file order
 * through one Emitter, noting offsets on the way, while branches on the game decide which fields
 * exist and where they stand. A trailer is built from the inside out: sound records first, then
 * the chunks around them, then the payload, which is compressed behind a header giving its sizes.
 */
#include "support/level_fixture.h"

#include <zlib.h>

namespace halvesk::testing {
namespace {

class Emitter {
public:
  std::vector<uint8_t> b;
  uint8_t next = 1;

  void U8(uint8_t v) { b.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // n bytes of a running pattern, so that a field read from the wrong place
  // holds the wrong value.
  void Fill(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      b.push_back(next);
      // The step passes through all 256 byte values before repeating (1, 8, 43, 218, 69 and on).
      // next carries over between calls, so a field's bytes depend on how much was filled before
      // it, and changing one part's size changes the filled bytes after it.
      next = static_cast<uint8_t>(next * 5 + 3);
    }
  }
  size_t Here() const { return b.size(); }
};

}  // namespace

std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& pcm, uint32_t rate) {
  Emitter e;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) e.U8(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data
  // header and the samples, so 100 samples give 136.
  e.U32(static_cast<uint32_t>(36 + pcm.size()));
  tag("WAVE");
  tag("fmt ");
  e.U32(16);
  e.U16(1);  // PCM
  e.U16(1);  // mono
  e.U32(rate);
  e.U32(rate);  // bytes per second
  e.U16(1);     // block align
  e.U16(8);     // bits per sample
  tag("data");
  e.U32(static_cast<uint32_t>(pcm.size()));
  e.b.insert(e.b.end(), pcm.begin(), pcm.end());
  return e.b;
}

LaidOutLevel LayOutLevel(int game, LevelParts p) {
  const bool tr1 = game == 1, tr2 = game == 2, tr3 = game == 3;
  if (p.Version == 0) p.Version = tr1 ? 0x20 : tr2 ? 0x2D : 0xFF180038;
  Emitter e;
  LaidOutLevel out;
  // Records the offset of the next byte to be written, so it has to be called before its field is
  // emitted. A repeated name would overwrite the earlier offset.
  auto mark = [&](const std::string& name) { out.At[name] = e.Here(); };

  e.U32(p.Version);
  if (!tr1) {
    mark("Palette");
    e.Fill(768);
    e.Fill(1024);
  }
  e.U32(p.Textiles);
  e.Fill(65536ull * p.Textiles);
  if (!tr1) e.Fill(131072ull * p.Textiles);
  e.Fill(4);

  e.U16(static_cast<uint16_t>(p.Rooms.size()));
  for (size_t r = 0; r < p.Rooms.size(); ++r) {
    const FixtureRoom& room = p.Rooms[r];
    std::string tag = std::to_string(r);
    e.Fill(16);
    e.U32(1234);  // NumDataWords: carried through, never checked
    e.U16(room.Vertices);
    mark("Vertex" + tag);
    e.Fill((tr1 ? 8u : 12u) * room.Vertices);
    e.U16(room.Rectangles);
    e.Fill(10u * room.Rectangles);
    e.U16(room.Triangles);
    e.Fill(8u * room.Triangles);
    e.U16(room.Sprites);
    e.Fill(4u * room.Sprites);
    e.U16(room.Portals);
    e.Fill(32u * room.Portals);
    e.U16(room.ZSectors);
    e.U16(room.XSectors);
    mark("Sector" + tag);
    // A room with either side 0 writes no sectors, and its Sector and Ambient marks then share one
    // offset. The default 2 by 3 room writes six records of 8 bytes, numbered so that each differs
    // from its neighbours.
    for (uint32_t s = 0; s < uint32_t(room.ZSectors) * room.XSectors; ++s) {
      // FDIndex, BoxIndex, then RoomBelow, Floor, RoomAbove, Ceiling.
      e.U16(static_cast<uint16_t>(1 + s));
      e.U16(static_cast<uint16_t>(2 + s));
      e.U8(0x0A);
      e.U8(0x0B);
      e.U8(0x0C);
      e.U8(0x0D);
    }
    mark("Ambient" + tag);
    e.U16(0x1111);                 // AmbientIntensity1
    if (!tr1) e.U16(0x2222);       // AmbientIntensity2
    if (tr2) e.U16(0x3333);        // LightMode
    e.U16(room.Lights);
    mark("Light" + tag);
    e.Fill((tr1 ? 18u : 24u) * room.Lights);
    e.U16(room.StaticMeshes);
    mark("RoomMesh" + tag);
    e.Fill((tr1 ? 18u : 20u) * room.StaticMeshes);
    e.U16(0x4444);  // AlternateRoom
    e.U16(0x5555);  // Flags
    if (tr3) e.Fill(3);
  }

  // For tables led by a 32-bit count: the Num mark points at the count and the plain name at the
  // first element, 4 bytes later, even when the table is empty.
  auto counted = [&](const std::string& name, uint32_t count, size_t each) {
    mark("Num" + name);
    e.U32(count);
    mark(name);
    e.Fill(each * count);
  };
  counted("FloorData", p.FloorData, 2);
  counted("MeshData", p.MeshData, 2);
  counted("MeshPointers", p.MeshPointers, 4);
  mark("NumAnimations");
  e.U32(p.Animations);
  mark("Animations");
  for (uint32_t a = 0; a < p.Animations; ++a) {
    e.Fill(16);
    e.U16(static_cast<uint16_t>(10 * a));       // FrameStart
    e.U16(static_cast<uint16_t>(10 * a + 9));   // FrameEnd
    e.Fill(8);
    // Animation 0 claims two commands from word 0 whatever AnimCommands holds. The others claim
    // none and point just past the last word, which is index 7 with the default parts.
    e.U16(a == 0 ? 2 : 0);                      // NumAnimCommands
    e.U16(a == 0 ? 0 : static_cast<uint16_t>(p.AnimCommands.size()));  // AnimCommand
  }
  counted("StateChanges", p.StateChanges, 6);
  counted("AnimDispatches", p.AnimDispatches, 8);
  mark("NumAnimCommands");
  e.U32(static_cast<uint32_t>(p.AnimCommands.size()));
  for (int16_t w : p.AnimCommands) e.U16(static_cast<uint16_t>(w));
  counted("MeshTrees", p.MeshTrees, 4);
  counted("Frames", p.Frames, 2);
  mark("NumMoveables");
  e.U32(p.Moveables);
  for (uint32_t m = 0; m < p.Moveables; ++m) {
    e.U32(m);  // ObjectID
    e.Fill(12);
    e.U16(m == 0 ? 0 : 0xFFFF);  // Animation
  }
  counted("StaticMeshes", p.StaticMeshes, 32);
  if (!tr3) counted("ObjectTextures", p.ObjectTextures, 20);
  counted("SpriteTextures", p.SpriteTextures, 16);
  counted("SpriteSequences", p.SpriteSequences, 8);
  if (p.Demo && tr1) {
    mark("Palette");
    e.Fill(768);
  }
  if (p.Demo && !tr1 && !tr3) {
    mark("LightMap");
    e.Fill(8192);
  }
  counted("Cameras", p.Cameras, 16);
  counted("SoundSources", p.SoundSources, 16);
  counted("Boxes", p.Boxes, tr1 ? 20 : 8);
  counted("Overlaps", p.Overlaps, 2);
  mark("Zones");
  // Zones have no count of their own; their size follows from the boxes. Three boxes take 36 bytes
  // in TR1 and 60 in the other games.
  e.Fill((tr1 ? 12u : 20u) * p.Boxes);
  counted("AnimatedTextures", p.AnimatedTextures, 2);
  if (tr3) counted("ObjectTextures", p.ObjectTextures, 20);
  counted("Items", p.Items, tr1 ? 22 : 24);
  if (!p.Demo || tr1 || tr3) {
    mark("LightMap");
    e.Fill(8192);
  }
  if (tr1 && !p.Demo) {
    mark("Palette");
    e.Fill(768);
  }
  mark("NumCinematicFrames");
  e.U16(p.CinematicFrames);
  e.Fill(16u * p.CinematicFrames);
  e.U16(p.DemoData);
  e.Fill(p.DemoData);
  mark("SoundMap");
  // Only sounds 0 and 1 are mapped, to the details of the same number, so both resolve only while
  // SoundDetails is at least 2.
  for (int s = 0; s < (tr1 ? 256 : 370); ++s) e.U16(s < 2 ? static_cast<uint16_t>(s) : 0xFFFF);
  mark("NumSoundDetails");
  e.U32(p.SoundDetails);
  for (uint32_t d = 0; d < p.SoundDetails; ++d) {
    e.U16(static_cast<uint16_t>(d));  // Sample
    e.Fill(4);
    // The sample count sits in bits 2 to 5, so 1 is stored as 1 << 2.
    e.U16(0x0004);  // one sample
  }
  if (tr1) {
    mark("NumSamples");
    e.U32(static_cast<uint32_t>(p.Samples.size()));
    mark("Samples");
    e.b.insert(e.b.end(), p.Samples.begin(), p.Samples.end());
  }
  mark("NumSampleIndices");
  e.U32(p.SampleIndices);
  // Multiples of 7 (0, 7, 14) keep an entry's value apart from its position, so mixing up the two
  // shows after the first entry.
  for (uint32_t i = 0; i < p.SampleIndices; ++i) e.U32(i * 7);
  mark("Trailing");
  e.b.insert(e.b.end(), p.Trailing.begin(), p.Trailing.end());
  out.Bytes = std::move(e.b);
  return out;
}

namespace {
void T16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v & 0xFF));
  o.push_back(uint8_t((v >> 8) & 0xFF));
}
void T32(std::vector<uint8_t>& o, uint32_t v) {
  T16(o, v & 0xFFFF);
  T16(o, v >> 16);
}
void TAppend(std::vector<uint8_t>& o, const std::vector<uint8_t>& b) { o.insert(o.end(), b.begin(), b.end()); }
}  // namespace

std::vector<uint8_t> TrailerPayload(int game, const TrailerParts& p) {
  const bool trxi = p.Magic == "TRXI";
  std::vector<uint8_t> records;
  for (const TrailerSound& s : p.Sounds) {
    const uint32_t count = static_cast<uint32_t>(s.Waves.size() + (trxi ? s.BankSamples.size() : 0));
    // Replaces bits 2 to 5 of the given flags with the low four bits of the count: two waves with
    // Flags 0 give 0x0008.
    const uint16_t flags = static_cast<uint16_t>((s.Flags & ~0x3C) | ((count & 0xF) << 2));
    T16(records, static_cast<uint16_t>(s.Id));
    T16(records, s.Volume);
    T16(records, s.Chance);
    if (trxi) {
      records.push_back(static_cast<uint8_t>(s.Pitch));
      records.push_back(static_cast<uint8_t>(s.Range / 1024));
      T16(records, flags);
      records.push_back(static_cast<uint8_t>(count));
      // Each sample starts with a kind byte: 0 for an embedded wave with its length and bytes, 1
      // for a bank number. The count byte above covers both kinds.
      for (const auto& w : s.Waves) {
        records.push_back(0);
        T32(records, static_cast<uint32_t>(w.size()));
        TAppend(records, w);
      }
      for (uint32_t n : s.BankSamples) {
        records.push_back(1);
        T32(records, n);
      }
      continue;
    }
    const bool waves = game == 1 || p.Version >= 4;
    // The flags carry a derived count only when waves are embedded. In the bank form they go out
    // as the test gave them, so a test sets the count bits itself.
    T16(records, waves ? flags : s.Flags);
    if (p.Version >= 6) {
      T32(records, static_cast<uint32_t>(s.Range));
      records.push_back(static_cast<uint8_t>(static_cast<int8_t>(s.Pitch)));
    }
    if (waves) {
      for (const auto& w : s.Waves) {
        T32(records, static_cast<uint32_t>(w.size()));
        TAppend(records, w);
      }
    } else {
      T32(records, s.BankSamples.empty() ? 0 : s.BankSamples[0]);
    }
  }
  // Two sizes are nested here: the inner one counts the data alone, the outer one also the block's
  // 12-byte header. Data of 20 bytes is written with 20 inside and 32 outside.
  auto chunk = [&](std::vector<uint8_t>& o, uint32_t type, uint32_t blockType, uint32_t elements, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> block;
    T32(block, blockType);
    T32(block, elements);
    T32(block, static_cast<uint32_t>(data.size()));
    TAppend(block, data);
    T32(o, type);
    if (trxi) T32(o, 1);
    T32(o, 1);
    T32(o, static_cast<uint32_t>(block.size()));
    TAppend(o, block);
  };
  std::vector<uint8_t> payload;
  if (trxi) {
    T32(payload, 0);
  } else {
    T32(payload, 0);
    T32(payload, static_cast<uint32_t>(p.Tests.size()));
    TAppend(payload, p.Tests);
  }
  // This count must match the chunks the next two conditions write. An empty Sounds list still
  // yields a sound chunk, with 0 elements, unless NoSoundChunk is set.
  T32(payload, static_cast<uint32_t>((p.Edits.empty() ? 0 : 1) + (p.NoSoundChunk ? 0 : 1)));
  if (!p.Edits.empty()) chunk(payload, 6, 17, 1, p.Edits);
  if (!p.NoSoundChunk) chunk(payload, 5, 14, static_cast<uint32_t>(p.Sounds.size()), records);
  return payload;
}

std::vector<uint8_t> TrailerBytes(int game, const TrailerParts& p) {
  const std::vector<uint8_t> payload = TrailerPayload(game, p);
  // compressBound gives the largest size the stream can need; compress then sets length to the
  // size it used, and the buffer is cut to that before its size goes into the header.
  uLongf length = compressBound(static_cast<uLong>(payload.size()));
  std::vector<uint8_t> stream(length);
  compress(stream.data(), &length, payload.data(), static_cast<uLong>(payload.size()));
  stream.resize(length);
  std::vector<uint8_t> out(p.Magic.begin(), p.Magic.end());
  T32(out, p.Version);
  T32(out, static_cast<uint32_t>(p.Type));
  T32(out, static_cast<uint32_t>(payload.size()));
  // Both sizes leave out the After bytes, so a reader that trusts them stops at the end of the
  // stream.
  T32(out, static_cast<uint32_t>(stream.size()));
  TAppend(out, stream);
  TAppend(out, p.After);
  return out;
}

TestBank MakeTestBank(int count) {
  TestBank bank;
  for (int k = 0; k < count; ++k) {
    // Growing lengths make the offsets uneven: with a 44-byte header, image 0 takes 144 bytes,
    // image 1 starts at 144 and image 2 at 290. A reader assuming one fixed size would lose its
    // place.
    bank.Images.push_back(WaveImage(std::vector<uint8_t>(static_cast<size_t>(100 + 2 * k), static_cast<uint8_t>(k)), k == 3 ? 11025 : 22050));
    bank.Bytes.insert(bank.Bytes.end(), bank.Images.back().begin(), bank.Images.back().end());
  }
  return bank;
}

}  // namespace halvesk::testing
