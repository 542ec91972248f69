#include "level/level_io.h"

#include <array>
#include <span>

#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/bytes.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace halvesk {
namespace {

// A file whose version word is a game's, laid out as none of them.
constexpr const char* kNotAPcLevel = " is not a PC level of TR1, TR2 or TR3: its layout does not match (a demo or console version?)";
// A file whose version word is no game's at all (a text, a picture...).
constexpr const char* kNotALevel = " is not a level of TR1, TR2 or TR3: its first four bytes name none of the games";

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The errors of reading a level, each naming the file.
template <class F>
auto NamingTheFile(const std::string& path, F&& read) {
  try {
    return read();
  } catch (const ECutShort& e) {
    throw EInOutError(kReadBeyondEnd, e.Text() + " (" + path + ")");
  } catch (const EInOutError& e) {
    throw WithPath(e, path);
  } catch (const ELayoutMismatch&) {
    throw ELayoutMismatch(path + kNotAPcLevel);
  } catch (const EZlibError& e) {
    const std::string message = e.what();
    if (message.find(" in " + path) != std::string::npos) throw;
    throw EDecompressionError(message + " in " + path);
  } catch (const std::bad_alloc&) {
    throw Exception("Not enough memory to read " + path);
  }
}

}  // namespace

RefusalMessage MessageFor(Refusal why) {
  if (why == Refusal::TexturesOnly) return {"This level only contains Textures", "Wrong File", MsgIcon::Warning};
  return {"Error Reading File", "Error", MsgIcon::Error};
}

std::string RefusalText(Refusal why, const std::string& path) {
  const std::string text = MessageFor(why).Text;
  if (why == Refusal::TexturesOnly) return text;
  return text + ": " + FileNameOf(path) + kNotALevel;
}

namespace {

// The first read of a level read in stretches: its version word and, for a
// container, enough of its stream to tell one.
constexpr size_t kHeadBytes = 16;

// A level's file content as pieces, with what they point into besides the
// level itself.
struct LevelContent {
  LevelPieces Plain;
  std::array<uint8_t, 12> Header{};
  std::vector<uint8_t> Stream;
  size_t Size = 0;  // the level's own bytes, unpacked
};

LevelContent ContentOf(const TR2_Nivel& level, const std::string& path, Game game, bool asContainer) {
  LevelContent c;
  if (asContainer) {
    const std::vector<uint8_t> bytes = WriteLevelBytes(level, game);
    c.Size = bytes.size();
    c.Stream = CompressBuffer(bytes);
    if (c.Stream.size() + level.ContainerTail.size() > static_cast<size_t>(INT32_MAX) - 12) throw MakeIoError(kFileTooLarge, path);
    c.Header = ZlibContainerHeader(static_cast<int32_t>(c.Stream.size()) + level.TailInStream, static_cast<int32_t>(c.Size));
    c.Plain.Pieces = {c.Header, c.Stream, level.ContainerTail};
  } else {
    // A plain file is written straight from the record: its large blocks go
    // to disk from where they lie, with no image of the whole file built.
    // What followed a container's stream follows the level's own bytes.
    c.Plain = GatherLevelBytes(level, game);
    if (c.Plain.Size + level.ContainerTail.size() > static_cast<size_t>(INT32_MAX)) throw MakeIoError(kFileTooLarge, path);
    c.Size = c.Plain.Size;
    if (!level.ContainerTail.empty()) c.Plain.Pieces.push_back(level.ContainerTail);
  }
  return c;
}

// TR1 ends with the samples, their index count and indices, then the
// trailing bytes: where the samples now lie in the written file.
void NoteSamplesBase(TR2_Nivel& level, Game game, size_t size) {
  if (game == Game::TR1 && level.NumSamples != 0)
    level.SamplesBase = static_cast<int32_t>(size - level.Trailing.size() - 4 * size_t{level.NumSampleIndices} - 4 -
                                             level.NumSamples);
  level.SamplesInFile = level.Samples;
}

}  // namespace

WriteWay SaveLevel(TR2_Nivel& level, const std::string& path, Game game, bool asContainer) {
  const LevelContent content = ContentOf(level, path, game, asContainer);
  const WriteWay way = ReplaceFileContents(path, content.Plain.Pieces);
  NoteSamplesBase(level, game, content.Size);
  return way;
}

std::vector<WriteWay> SaveLevels(std::span<const LevelToSave> levels, std::span<const std::vector<uint8_t>> previous) {
  std::vector<LevelContent> contents;
  std::vector<NewContents> files;
  contents.reserve(levels.size());
  for (const LevelToSave& l : levels) {
    contents.push_back(ContentOf(*l.Level, l.Path, l.Layout, l.AsContainer));
    files.push_back({l.Path, contents.back().Plain.Pieces, {}});
  }
  std::vector<WriteWay> ways = ReplaceFilesTogether(files, previous);
  for (size_t i = 0; i < levels.size(); ++i) NoteSamplesBase(*levels[i].Level, levels[i].Layout, contents[i].Size);
  return ways;
}

WriteWay SaveLevelAndBank(TR2_Nivel& level, const std::string& path, Game game, bool asContainer, const BankAppend& bank) {
  const LevelContent content = ContentOf(level, path, game, asContainer);
  const std::vector<NewContents> files = {{bank.Path, bank.Images, bank.Length}, {path, content.Plain.Pieces, {}}};
  // The level's bytes as they are, for the journal: put back should the
  // process die once the level is in place but before the write is done.
  std::vector<std::vector<uint8_t>> previous(2);
  if (FileExists(path)) previous[1] = ReadFileBytes(path);
  const WriteWay way = ReplaceFilesTogether(files, previous)[1];
  NoteSamplesBase(level, game, content.Size);
  return way;
}

namespace {

// The level of an image that is all in memory: whole, or (records) without
// its opaque blocks.
LevelFile LevelOfImage(std::span<const uint8_t> image, std::shared_ptr<const void> owner, FileImage whole, bool records,
                       const std::string& path) {
  LevelFile file;
  if (image.empty()) throw EInOutError(kReadBeyondEnd, std::string(kEmptyFileText) + " (" + path + ")");
  file.Compressed = whole.Compressed;
  file.Version = VersionWordOf(image);
  const VersionVerdict verdict = ClassifyVersion(file.Version);
  if (!verdict.Layout) {
    file.Refusal = RefusalText(verdict.Why, path);
    return file;
  }
  if (records) {
    ReadLevelRecords(image.size(), *verdict.Layout, file.Level, [&](size_t from, size_t) { return image.data() + from; });
  } else {
    ReadLevelBytes(image, *verdict.Layout, file.Level, std::move(owner));
  }
  file.Level.SamplesInFile = file.Level.Samples;
  file.Level.ContainerTail = std::move(whole.ContainerTail);
  file.Level.TailInStream = whole.TailInStream;
  file.Layout = verdict.Layout;
  return file;
}

LevelFile ReadWholeLevel(const std::string& path, std::vector<uint8_t>* fileBytes) {
  return NamingTheFile(path, [&] {
    // A file that is no level is told so from its first bytes, without
    // reading (or inflating) the rest of it.
    const std::vector<uint8_t> head = ReadFileImageHead(path, 4, nullptr);
    if (head.size() >= 4) {
      const VersionVerdict early = ClassifyVersion(VersionWordOf(head));
      if (!early.Layout) {
        LevelFile file;
        file.Version = VersionWordOf(head);
        file.Refusal = RefusalText(early.Why, path);
        return file;
      }
    }
    // The file's bytes are the level's image, which its large blocks refer
    // to; a container's image is what it unpacks to.
    const std::shared_ptr<const FileBuffer> raw = ReadFileBuffer(path);
    if (fileBytes) fileBytes->assign(raw->Bytes().begin(), raw->Bytes().end());
    if (!IsZlibContainer(raw->Bytes())) return LevelOfImage(raw->Bytes(), raw, FileImage(), false, path);
    FileImage whole = UnpackedImage(raw->Bytes(), path);
    const std::shared_ptr<const Bytes> unpacked = std::make_shared<const Bytes>(std::move(whole.Data));
    return LevelOfImage(*unpacked, ImageOwner(unpacked), std::move(whole), false, path);
  });
}

LevelFile ReadLevelRecordsOf(const std::string& path) {
  return NamingTheFile(path, [&] {
    // Read a stretch at a time, as the layout asks for them: what lies in
    // the opaque blocks (most of a level's bytes) is never read.
    FileInParts parts(path);
    const size_t size = static_cast<size_t>(parts.Size());
    if (size == 0) throw EInOutError(kReadBeyondEnd, std::string(kEmptyFileText) + " (" + path + ")");
    const size_t headSize = std::min(size, kHeadBytes);
    const uint8_t* first = parts.Load(0, headSize);
    const std::vector<uint8_t> head(first, first + headSize);
    if (IsZlibContainer(head, size)) {
      // A container's stream is unpacked whole.
      FileImage whole = UnpackedImage(ReadFileBuffer(path)->Bytes(), path);
      const Bytes unpacked = std::move(whole.Data);
      return LevelOfImage(unpacked, nullptr, std::move(whole), true, path);
    }
    LevelFile file;
    file.Version = VersionWordOf(head);
    const VersionVerdict verdict = ClassifyVersion(file.Version);
    if (!verdict.Layout) {
      file.Refusal = RefusalText(verdict.Why, path);
      return file;
    }
    ReadLevelRecords(size, *verdict.Layout, file.Level, [&](size_t from, size_t to) { return parts.Load(from, to); });
    file.Layout = verdict.Layout;
    return file;
  });
}

}  // namespace

LevelFile ReadLevelFile(const std::string& path) { return ReadWholeLevel(path, nullptr); }
LevelFile ReadLevelFile(const std::string& path, std::vector<uint8_t>& fileBytes) { return ReadWholeLevel(path, &fileBytes); }
LevelFile ReadLevelFileRecords(const std::string& path) { return ReadLevelRecordsOf(path); }

}  // namespace halvesk
