#include "level/level_io.h"

#include <span>

#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/files.h"
#include "platform/errors.h"
#include "platform/message_box.h"

namespace halvesk {
namespace {

// A load fills only what its game's layout holds: the level-wide fields of the
// other games (the other sound map and box array, TR2/TR3's 16-bit palette and
// textures, TR1's samples and their base) keep what the record held. They are
// moved, not copied, so that a load costs no copy of the previous level.
void KeepFieldsOutsideLayout(TR2_Nivel& from, TR2_Nivel& to, int game) {
  if (game == 1) {
    to.Palette16 = from.Palette16;
    to.Textile16 = std::move(from.Textile16);
    to.BoxesTR2 = std::move(from.BoxesTR2);
    to.SoundMapTR2 = from.SoundMapTR2;
    if (to.NumSamples == 0) to.SamplesBase = from.SamplesBase;
  } else {
    to.BoxesTR1 = std::move(from.BoxesTR1);
    to.SoundMapTR1 = from.SoundMapTR1;
    to.NumSamples = from.NumSamples;
    to.Samples = std::move(from.Samples);
    to.SamplesBase = from.SamplesBase;
  }
}

}  // namespace

RefusalMessage MessageFor(Refusal why) {
  if (why == Refusal::TexturesOnly) return {"This level only contains Textures", "Wrong File", MsgIcon::Warning};
  return {"Error Reading File", "Error", MsgIcon::Error};
}

int LoadLevel(TR2_Nivel& level, const std::string& path) {
  try {
    ClearFileAttributes(path);
    TZfile f;
    ZAssign(f, path);
    ZReset(f, 1);

    // The level's blocks refer to the image as read; only what the editor
    // may change is copied out of it.
    const std::shared_ptr<const Bytes> shared = ZShareImage(f);
    const std::span<const uint8_t> image(*shared);
    VersionVerdict verdict;
    TR2_Nivel work;
    try {
      const uint32_t word = VersionWordOf(image);
      verdict = ClassifyVersion(word);
      if (!verdict.Layout) {
        ZClose(f, false);
        level.Version = word;
        const RefusalMessage message = MessageFor(verdict.Why);
        ShowMessage(message.Text, message.Caption, message.Icon);
        return -1;
      }
      // Parse into a fresh record so that a file that ends early changes nothing.
      ReadLevelBytes(image, *verdict.Layout, work, ImageOwner(shared));
    } catch (...) {
      ZClose(f, false);
      throw;
    }
    // The rewrite puts back the bytes just read. Where it cannot be done (a
    // container level in a read-only folder, a full disk) the level opens
    // all the same: the file keeps its bytes, and Save reports its own error
    // when it comes.
    try {
      ZClose(f, true);
    } catch (const EInOutError&) {
    } catch (const EZlibError&) {
    }
    KeepFieldsOutsideLayout(level, work, verdict.GameVersion);
    level = std::move(work);
    return verdict.GameVersion;
  } catch (const EInOutError& e) {
    throw WithPath(e, path);
  } catch (const std::bad_alloc&) {
    throw Exception("Not enough memory to read " + path);
  }
}

void SaveLevel(TR2_Nivel& level, const std::string& path, Game game, bool asContainer) {
  size_t size = 0;
  if (asContainer) {
    std::vector<uint8_t> bytes = WriteLevelBytes(level, game);
    size = bytes.size();
    TZfile f;
    ZAssign(f, path);
    ZRewrite(f, 1);
    f.Compressed = true;
    try {
      ZBlockWrite(f, bytes.data(), static_cast<int32_t>(bytes.size()));
    } catch (...) {
      ZClose(f, false);
      throw;
    }
    ZClose(f, true);
  } else {
    // A plain file is written straight from the record: its large blocks go
    // to disk from where they lie, with no image of the whole file built.
    const LevelPieces pieces = GatherLevelBytes(level, game);
    if (pieces.Size > static_cast<size_t>(INT32_MAX) - kZGrowth) throw MakeIoError(kDiskFull, path);
    size = pieces.Size;
    ReplaceFileContents(path, pieces.Pieces);
  }
  // TR1 ends with the samples, their index count and indices, then the
  // trailing bytes.
  if (game == Game::TR1 && level.NumSamples != 0)
    level.SamplesBase = static_cast<int32_t>(size - level.Trailing.size() - 4 * size_t{level.NumSampleIndices} - 4 -
                                             level.NumSamples);
}

LevelFile ReadLevelFile(const std::string& path) {
  LevelFile file;
  try {
    auto bytes = std::make_shared<Bytes>(ReadFileBytes(path));
    file.Compressed = IsZlibContainer(*bytes);
    if (file.Compressed) bytes = std::make_shared<Bytes>(UnpackZlibContainer(*bytes));
    const std::shared_ptr<const Bytes> shared = std::move(bytes);
    const std::span<const uint8_t> image(*shared);
    file.Version = VersionWordOf(image);
    const VersionVerdict verdict = ClassifyVersion(file.Version);
    if (!verdict.Layout) {
      file.Refusal = MessageFor(verdict.Why).Text;
      return file;
    }
    ReadLevelBytes(image, *verdict.Layout, file.Level, ImageOwner(shared));
    file.Layout = verdict.Layout;
    return file;
  } catch (const EInOutError& e) {
    throw WithPath(e, path);
  } catch (const EZlibError& e) {
    throw EDecompressionError(std::string(e.what()) + " in " + path);
  } catch (const std::bad_alloc&) {
    throw Exception("Not enough memory to read " + path);
  }
}

}  // namespace halvesk
