#include "sound/playback.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>

#include "level/level_io.h"
#include "level/zfile.h"
#include "platform/audio_output.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/read_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

using Image = std::vector<uint8_t>;

// A distinct short sound for each n.
Image Sound(int n, size_t samples = 64) {
  std::vector<uint8_t> pcm(samples);
  for (size_t i = 0; i < samples; ++i) pcm[i] = static_cast<uint8_t>(n * 17 + i * 3 + 1);
  return WaveImage(pcm);
}

Image Concat(const std::vector<Image>& images, std::vector<uint32_t>* offsets = nullptr) {
  Image out;
  for (const Image& i : images) {
    if (offsets) offsets->push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), i.begin(), i.end());
  }
  return out;
}

Image Container(const Image& data) {
  Image stream = CompressBuffer(data);
  auto header = ZlibContainerHeader(int32_t(stream.size()), int32_t(data.size()));
  Image out(header.begin(), header.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// Records the images handed to the sound output.
class PlayedImages {
public:
  PlayedImages() { SetWaveSink([this](std::span<const uint8_t> i) { images.emplace_back(i.begin(), i.end()); }); }
  ~PlayedImages() { SetWaveSink({}); }
  std::vector<Image> images;
};

// A level with one sound (SoundID 3 → details 0) of `count` samples from sample index `first`.
TR2_Nivel LevelWithSound(uint16_t characteristics, uint16_t first, std::vector<uint32_t> sampleIndices) {
  TR2_Nivel level;
  level.SoundMapTR1.fill(-1);
  level.SoundMapTR2.fill(-1);
  level.SoundMapTR1[3] = level.SoundMapTR2[3] = 0;
  level.SoundMapTR2[4] = 7;  // names details that do not exist
  level.SoundDetails = {TR2_SoundDetails{.Sample = first, .Characteristics = characteristics}};
  level.NumSoundDetails = 1;
  level.SampleIndices = std::move(sampleIndices);
  level.NumSampleIndices = static_cast<uint32_t>(level.SampleIndices.size());
  return level;
}

TEST(Playback, TR2SamplesPlayInOrderFromTheBank) {
  std::vector<Image> bankImages;
  for (int i = 0; i < 20; ++i) bankImages.push_back(Sound(i));
  TempDir dir;
  WriteBytes(dir.File("main.sfx"), Concat(bankImages));
  SfxIndex index;
  ASSERT_EQ(IndexSfxFile(index, dir.File("main.sfx")), 20);

  std::vector<uint32_t> indices(13, 0);
  indices[10] = 4;
  indices[11] = 0;
  indices[12] = 19;
  TR2_Nivel level = LevelWithSound(3 << 2, 10, indices);
  PlayedImages played;
  EXPECT_TRUE(PlaySoundId({level, 2, "", dir.File("main.sfx"), index}, 3));
  EXPECT_EQ(played.images, (std::vector<Image>{bankImages[4], bankImages[0], bankImages[19]}));
}

TEST(Playback, TR1SamplesComeFromTheLevelFile) {
  std::vector<uint32_t> offsets;
  Image samples = Concat({Sound(1), Sound(2), Sound(3)}, &offsets);
  Image file(100, 0xEE);  // the level's bytes before its samples
  file.insert(file.end(), samples.begin(), samples.end());
  TempDir dir;
  WriteBytes(dir.File("level.phd"), file);

  TR2_Nivel level = LevelWithSound(1 << 2, 0, {offsets[0], offsets[2]});
  level.SamplesBase = 100;
  PlayedImages played;
  // Sample index 0: the image at SamplesBase itself, read to its last byte.
  EXPECT_TRUE(PlaySoundId({level, 1, dir.File("level.phd"), "", SfxIndex{}}, 3));
  ASSERT_EQ(played.images.size(), 1u);
  EXPECT_EQ(played.images[0], Sound(1));

  // The last image of the file, to its very last byte.
  level.SoundDetails[0].Sample = 1;
  EXPECT_TRUE(PlaySoundId({level, 1, dir.File("level.phd"), "", SfxIndex{}}, 3));
  ASSERT_EQ(played.images.size(), 2u);
  EXPECT_EQ(played.images[1], Sound(3));
}

// Samples that differ from the file's (a sound brought in or removed
// since it was written) play from the level; those the file holds as the
// level does still come from the file.
TEST(Playback, TR1SamplesChangedSinceTheFilePlayFromTheLevel) {
  std::vector<uint32_t> offsets;
  const Image samples = Concat({Sound(1), Sound(2)}, &offsets);
  Image file(100, 0xEE);
  file.insert(file.end(), samples.begin(), samples.end());
  TempDir dir;
  WriteBytes(dir.File("level.phd"), file);
  TR2_Nivel level = LevelWithSound(1 << 2, 0, {offsets[1]});
  level.SamplesBase = 100;
  level.Samples = Block(samples);
  level.SamplesInFile = level.Samples;
  // The file no longer says what the level holds: the level is played.
  WriteBytes(dir.File("level.phd"), Image(100 + samples.size(), 0));
  std::optional<std::vector<SampleRead>> read = ReadSoundSamples({level, 1, dir.File("level.phd"), "", SfxIndex{}}, 3);
  ASSERT_TRUE(read);
  EXPECT_NE((*read)[0].Image, Sound(2));  // read from the file, as before

  const Image grown = Concat({samples, Sound(3)});
  level.Samples = Block(grown);
  level.SampleIndices = {static_cast<uint32_t>(samples.size())};
  read = ReadSoundSamples({level, 1, dir.File("level.phd"), "", SfxIndex{}}, 3);
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[0].Image, Sound(3));
  // An index past the level's samples is told, not read.
  level.SampleIndices = {static_cast<uint32_t>(grown.size() - 4)};
  read = ReadSoundSamples({level, 1, dir.File("level.phd"), "", SfxIndex{}}, 3);
  EXPECT_NE((*read)[0].Why.find("past the level's samples"), std::string::npos);
}

TEST(Playback, SampleCountComesFromCharacteristics) {
  std::vector<Image> bankImages(64, Sound(5, 8));
  TempDir dir;
  WriteBytes(dir.File("main.sfx"), Concat(bankImages));
  SfxIndex index;
  IndexSfxFile(index, dir.File("main.sfx"));
  for (auto [characteristics, expected] : std::vector<std::pair<uint16_t, size_t>>{{0x0004, 1}, {0x00FC, 63}, {0x0003, 0}, {0xFF07, 1}}) {
    SCOPED_TRACE(characteristics);
    TR2_Nivel level = LevelWithSound(characteristics, 0, std::vector<uint32_t>(64, 0));
    PlayedImages played;
    MessageRecorder messages;
    EXPECT_TRUE(PlaySoundId({level, 3, "", dir.File("main.sfx"), index}, 3));
    EXPECT_EQ(played.images.size(), expected);
    EXPECT_TRUE(messages.Shown.empty());
  }
  // Samples past the end of the sample indices are not played.
  TR2_Nivel level = LevelWithSound(0x00FC, 60, std::vector<uint32_t>(64, 0));
  PlayedImages played;
  PlaySoundId({level, 2, "", dir.File("main.sfx"), index}, 3);
  EXPECT_EQ(played.images.size(), 4u);
}

TEST(Playback, UnresolvableSoundIdsShowTheMessage) {
  TR2_Nivel level = LevelWithSound(0x0004, 0, {0});
  struct Case {
    int game;
    int16_t id;
  };
  for (Case c : {Case{2, 5}, Case{2, 4}, Case{1, 300}, Case{2, 370}, Case{2, -1}, Case{1, 4}}) {
    SCOPED_TRACE(c.id);
    PlayedImages played;
    MessageRecorder messages;
    EXPECT_FALSE(PlaySoundId({level, c.game, "", "x.sfx", SfxIndex{}}, c.id));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, "SoundID is not a valid Wav");
    EXPECT_EQ(messages.Shown[0].Caption, "Ooops\u00A1");
    EXPECT_EQ(messages.Shown[0].Icon, MsgIcon::None);
    EXPECT_TRUE(played.images.empty());
  }
  // No level loaded: nothing at all.
  MessageRecorder messages;
  EXPECT_FALSE(PlaySoundId({level, 0, "", "", SfxIndex{}}, 3));
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(Playback, DamagedSamplesAreSkippedAndTheNextPlays) {
  // Bank: a good image, one whose chunk size runs past the file, and the
  // index also names an empty slot and a slot out of range.
  Image good = Sound(7);
  Image bank = good;
  Image cut = Sound(8);
  cut.resize(cut.size() - 10);
  bank.insert(bank.end(), cut.begin(), cut.end());
  TempDir dir;
  WriteBytes(dir.File("main.sfx"), bank);
  SfxIndex index;
  ASSERT_EQ(IndexSfxFile(index, dir.File("main.sfx")), 2);

  TR2_Nivel level = LevelWithSound(5 << 2, 0, {1, 40, 600, 0xFFFFFFFF, 0});
  PlayedImages played;
  EXPECT_TRUE(PlaySoundId({level, 2, "", dir.File("main.sfx"), index}, 3));
  EXPECT_EQ(played.images, (std::vector<Image>{good}));

  // An empty bank path opens nothing.
  EXPECT_TRUE(PlaySoundId({level, 2, "", "", index}, 3));
  EXPECT_EQ(played.images.size(), 1u);

  // TR1: negative and huge chunk sizes, an offset past the file, a missing file.
  Image file = Sound(9);
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF}) file.push_back(b);
  Image huge = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 0, 0};
  Image negative = {'R', 'I', 'F', 'F', 0x00, 0x00, 0x00, 0x80, 0, 0};
  file.insert(file.end(), huge.begin(), huge.end());
  file.insert(file.end(), negative.begin(), negative.end());
  WriteBytes(dir.File("level.phd"), file);
  const uint32_t first = static_cast<uint32_t>(Sound(9).size()) + 4;
  TR2_Nivel tr1 = LevelWithSound(4 << 2, 0, {first, first + 10, 1000000, 0});
  PlayedImages played1;
  EXPECT_TRUE(PlaySoundId({tr1, 1, dir.File("level.phd"), "", SfxIndex{}}, 3));
  EXPECT_EQ(played1.images, (std::vector<Image>{Sound(9)}));
  EXPECT_TRUE(PlaySoundId({tr1, 1, dir.File("missing.phd"), "", SfxIndex{}}, 3));
  EXPECT_EQ(played1.images.size(), 1u);
}

// Every sample that does not play is named, with why, in one warning after
// the others have played; a base and an index that would wrap past 2^31 are
// refused as past the file, not wrapped into a valid-looking offset.
TEST(Playback, SkippedSamplesAreListedWithWhy) {
  TempDir dir;
  Image good = Sound(5);
  WriteBytes(dir.File("level.phd"), good);
  TR2_Nivel tr1 = LevelWithSound(3 << 2, 0, {0, 0x7FFFFFF0u, 1000});
  tr1.SamplesBase = 0x20;  // 0x20 + 0x7FFFFFF0 wraps to a negative 32-bit offset
  MessageRecorder messages;
  PlayedImages played;
  EXPECT_TRUE(PlaySoundId({tr1, 1, dir.File("level.phd"), "", SfxIndex{}}, 3));
  EXPECT_TRUE(played.images.empty());  // the base moves the good image away
  ASSERT_EQ(messages.Shown.size(), 1u);
  const std::string& text = messages.Shown[0].Text;
  EXPECT_EQ(messages.Shown[0].Icon, MsgIcon::Warning);
  EXPECT_NE(text.find("Sample 1 of 3 was skipped: its size runs past the end of"), std::string::npos) << text;
  EXPECT_NE(text.find("Sample 2 of 3 was skipped: its offset 2147483664 lies past the end of"), std::string::npos) << text;
  EXPECT_NE(text.find("Sample 3 of 3 was skipped: its offset 1032 lies past the end of"), std::string::npos) << text;

  messages.Shown.clear();
  TR2_Nivel tr2 = LevelWithSound(2 << 2, 0, {0, 41});
  EXPECT_TRUE(PlaySoundId({tr2, 2, "", dir.File("missing.sfx"), SfxIndex{}}, 3));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].Text.find("Sample 2 of 2 was skipped: the sound bank has no sample 41"), std::string::npos)
      << messages.Shown[0].Text;
}

// The bank shrinks between the index and the play: the sample it lost is
// skipped and named, the one it kept plays.
TEST(Playback, BankThatShrankAfterTheIndex) {
  TempDir dir;
  WriteBytes(dir.File("main.sfx"), Concat({Sound(1), Sound(2)}));
  SfxIndex index;
  ASSERT_EQ(IndexSfxFile(index, dir.File("main.sfx")), 2);
  WriteBytes(dir.File("main.sfx"), Sound(1));
  TR2_Nivel level = LevelWithSound(2 << 2, 0, {0, 1});
  MessageRecorder messages;
  PlayedImages played;
  EXPECT_TRUE(PlaySoundId({level, 3, "", dir.File("main.sfx"), index}, 3));
  EXPECT_EQ(played.images, std::vector<Image>{Sound(1)});
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].Text.find("Sample 2 of 2 was skipped: its offset"), std::string::npos) << messages.Shown[0].Text;
}

TEST(Playback, ContainersPlayTheSameAsTheirPlainTwins) {
  std::vector<uint32_t> offsets;
  Image samples = Concat({Sound(1), Sound(2)}, &offsets);
  Image levelBytes(50, 0x11);
  levelBytes.insert(levelBytes.end(), samples.begin(), samples.end());
  TempDir dir;
  WriteBytes(dir.File("plain.phd"), levelBytes);
  WriteBytes(dir.File("packed.phd"), Container(levelBytes));
  WriteBytes(dir.File("plain.sfx"), samples);
  WriteBytes(dir.File("packed.sfx"), Container(samples));

  TR2_Nivel level = LevelWithSound(2 << 2, 0, {offsets[1], offsets[0]});
  level.SamplesBase = 50;
  TR2_Nivel tr2 = LevelWithSound(2 << 2, 0, {1, 0});
  std::vector<std::vector<Image>> heard;
  for (const char* name : {"plain", "packed"}) {
    SfxIndex index;
    IndexSfxFile(index, dir.File(std::string(name) + ".sfx"));
    PlayedImages played;
    PlaySoundId({level, 1, dir.File(std::string(name) + ".phd"), "", SfxIndex{}}, 3);
    PlaySoundId({tr2, 2, "", dir.File(std::string(name) + ".sfx"), index}, 3);
    heard.push_back(played.images);
  }
  EXPECT_EQ(heard[0], (std::vector<Image>{Sound(2), Sound(1), Sound(2), Sound(1)}));
  EXPECT_EQ(heard[1], heard[0]);
}

// Through SDL's disk driver: the PCM that reached the device.
class DiskPlayback : public ::testing::Test {
protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "disk") GTEST_SKIP() << "needs SDL_AUDIODRIVER=disk";
    setenv("SDL_DISKAUDIOFILE", out_.File("device.raw").c_str(), 1);
  }
  void TearDown() override { CloseAudioOutput(); }

  // The device's bytes once it is closed.
  std::vector<int> DeviceOutput() {
    CloseAudioOutput();
    return LeftChannel(ReadBytes(out_.File("device.raw")));
  }

  // The device's left channel (the device is 16-bit stereo).
  static std::vector<int> LeftChannel(const Image& device) {
    std::vector<int> left;
    for (size_t i = 0; i + 4 <= device.size(); i += 4)
      left.push_back(static_cast<int16_t>(device[i] | device[i + 1] << 8));
    return left;
  }

  // What the samples of an 8-bit mono image become on the device.
  static std::vector<int> DevicePcm(const Image& image) {
    std::vector<int> pcm;
    for (size_t i = 44; i < image.size(); ++i) pcm.push_back((image[i] - 128) * 256);
    return pcm;
  }

  // Where needle lies in haystack, allowing the rounding of SDL's conversion.
  static size_t Find(const std::vector<int>& haystack, const std::vector<int>& needle, size_t from = 0) {
    auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(), needle.begin(), needle.end(), close);
    return it == haystack.end() ? std::string::npos : static_cast<size_t>(it - haystack.begin());
  }

  TempDir out_;
};

TEST_F(DiskPlayback, SamplesReachTheDeviceInOrder) {
  Image a = Sound(3, 600), b = Sound(4, 600);  // about 27 ms each
  TempDir dir;
  WriteBytes(dir.File("main.sfx"), Concat({a, b}));
  SfxIndex index;
  IndexSfxFile(index, dir.File("main.sfx"));
  TR2_Nivel level = LevelWithSound(2 << 2, 0, {1, 0});
  EXPECT_TRUE(PlaySoundId({level, 2, "", dir.File("main.sfx"), index}, 3));
  std::vector<int> device = DeviceOutput();
  size_t first = Find(device, DevicePcm(b));
  ASSERT_NE(first, std::string::npos) << "the first sample's PCM did not reach the device";
  EXPECT_NE(Find(device, DevicePcm(a), first), std::string::npos) << "the second sample must follow the first";
}

TEST_F(DiskPlayback, UndecodableImagePlaysNothingAndReturns) {
  Image junk = Sound(1);
  junk[8] = 'X';  // not a WAVE any more
  EXPECT_FALSE(PlayWaveImage(junk).Played);
  EXPECT_FALSE(PlayWaveImage({}).Played);
}

// A rate damaged to a few Hz used to overflow the conversion's lengths (a
// crash) or stretch a sample to minutes (a frozen window); both are refused
// before converting.
TEST(Playback, DamagedRatesAreRefusedBeforeConverting) {
  struct Case {
    uint32_t rate;
    size_t samples;
    const char* why;
  };
  const Case cases[] = {
      {2, 200, "would play for 100 seconds at 2 Hz"},
      {4, 22050, "would play for 5512 seconds at 4 Hz"},
      {5, 10000, "would play for 2000 seconds at 5 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const Image image = WaveImage(std::vector<uint8_t>(c.samples, 128), c.rate);
    const std::string why = CheckWaveImage(image);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  EXPECT_EQ(CheckWaveImage(WaveImage(std::vector<uint8_t>(100, 128), 11025)), "");
  EXPECT_NE(CheckWaveImage(Image{'R', 'I', 'F', 'F'}), "");
  // A sample with no sound data is told as such, at a rate that needs
  // converting and at the device's own.
  for (const uint32_t rate : {11025u, 22050u, 44100u}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(CheckWaveImage(WaveImage({}, rate)), "it holds no sound");
    const DecodedWave d = DecodeWaveImage(WaveImage({}, rate));
    EXPECT_TRUE(d.Values.empty());
    EXPECT_EQ(d.Why, "it holds no sound");
  }
}

TEST_F(DiskPlayback, RealLevelSound) {
  std::string original = RealLevel("tr1-test1.phd");
  if (original.empty()) GTEST_SKIP() << "no real levels";
  TempDir dir;
  WriteBytes(dir.File("level.phd"), ReadBytes(original));
  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, dir.File("level.phd")), 1);
  // The shortest single-sample sound of the level keeps the test quick.
  int16_t best = -1;
  size_t bestSize = SIZE_MAX;
  for (int id = 0; id < kSoundMapTR1Size; ++id) {
    const int d = level.SoundMapTR1[static_cast<size_t>(id)];
    if (d < 0 || static_cast<uint32_t>(d) >= level.NumSoundDetails) continue;
    const TR2_SoundDetails& details = level.SoundDetails[static_cast<size_t>(d)];
    if (((details.Characteristics & 0xFC) >> 2) != 1) continue;
    const uint32_t at = level.SampleIndices[details.Sample];
    const uint8_t* p = level.Samples.data() + at + 4;
    const size_t size = p[0] | p[1] << 8 | p[2] << 16 | size_t(p[3]) << 24;
    if (size < bestSize) {
      bestSize = size;
      best = static_cast<int16_t>(id);
    }
  }
  ASSERT_GE(best, 0);
  const TR2_SoundDetails& details = level.SoundDetails[static_cast<size_t>(level.SoundMapTR1[static_cast<size_t>(best)])];
  const uint32_t at = level.SampleIndices[details.Sample];
  Image image(level.Samples.begin() + at, level.Samples.begin() + at + static_cast<std::ptrdiff_t>(bestSize) + 8);
  EXPECT_TRUE(PlaySoundId({level, 1, dir.File("level.phd"), "", SfxIndex{}}, best));
  std::vector<int> device = DeviceOutput();
  // The level's samples are 8-bit mono 22050 Hz PCM: compare a stretch from the middle.
  std::vector<int> pcm = DevicePcm(image);
  ASSERT_GT(pcm.size(), 400u);
  std::vector<int> middle(pcm.begin() + static_cast<std::ptrdiff_t>(pcm.size() / 2 - 200),
                          pcm.begin() + static_cast<std::ptrdiff_t>(pcm.size() / 2 + 200));
  EXPECT_NE(Find(device, middle), std::string::npos);
}

// Starting the sound output leaves SIGTERM to the program: a tool that
// played a sound still ends on it, as before the first sound.
TEST(AudioOutput, TerminationSignalStillEndsTheProcessAfterASound) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    QueueWaveImage(WaveImage(std::vector<uint8_t>(2205, 128)));
    ::raise(SIGTERM);
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
