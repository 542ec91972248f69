// Sound output on Windows: the system's own playback of a RIFF/WAVE image in
// memory (PlaySound). The system decodes the image itself; what is checked
// here beforehand is its framing and its length.
#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_output.h"

namespace halvesk {
namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Why the system would not be handed image: no RIFF/WAVE framing, no format
// or data chunk, or a length past kMaxSampleSeconds at its byte rate.
std::string Framing(std::span<const uint8_t> image) {
  if (image.empty()) return "the sample is empty";
  if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
    return "it is not a sound that can be decoded (no RIFF/WAVE header)";
  uint32_t byteRate = 0;
  uint64_t dataBytes = 0;
  bool format = false, data = false;
  for (size_t at = 12; at + 8 <= image.size() && !(format && data);) {
    const uint8_t* chunk = image.data() + at;
    const uint64_t size = U32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= image.size()) {
      format = true;
      byteRate = U32(chunk + 16);
      if (U16(chunk + 10) == 0) return "it is not a sound that can be decoded (no channels)";
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = true;
      dataBytes = std::min<uint64_t>(size, image.size() - at - 8);
    }
    at += 8 + size + (size & 1);
  }
  if (!format || !data) return "it is not a sound that can be decoded (no format or data chunk)";
  if (byteRate == 0 || static_cast<double>(dataBytes) / byteRate > kMaxSampleSeconds)
    return "it would play for more than a minute: its rate or length is damaged";
  return {};
}

// Plays queued images one after another on a thread of its own, so that
// QueueWaveImage returns at once; StopAudio empties the queue and cuts the
// sound that is playing.
class Player {
public:
  ~Player() { Shut(); }

  void Queue(std::vector<uint8_t> image) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    queue_.push_back(std::move(image));
    wake_.notify_one();
  }

  void Stop() {
    unsigned stopped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.clear();
      stopped = ++generation_;
    }
    // The thread may have taken a sound and not yet handed it to the system,
    // where this first call cannot reach it: stop again until no sound
    // taken before this Stop is playing (the system ends one at once).
    for (int tries = 0; tries < 50; ++tries) {
      PlaySoundW(nullptr, nullptr, 0);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playing_ || playingGeneration_ >= stopped) return;
      }
      if (tries < 20)
        std::this_thread::yield();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  bool Busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_ || !queue_.empty();
  }

  void Shut() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.clear();
      ending_ = true;
      wake_.notify_one();
    }
    PlaySoundW(nullptr, nullptr, 0);
    if (thread_.joinable()) thread_.join();
    ending_ = false;
  }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      if (ending_) return;
      std::vector<uint8_t> image = std::move(queue_.front());
      queue_.pop_front();
      playing_ = true;
      playingGeneration_ = generation_;
      lock.unlock();
      PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT);
      lock.lock();
      playing_ = false;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::vector<uint8_t>> queue_;
  bool playing_ = false;
  // Each Stop starts a generation; the playing sound was taken in this one.
  unsigned generation_ = 0;
  unsigned playingGeneration_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

Player& ThePlayer() {
  static Player player;
  return player;
}

WaveSink& Sink() {
  static WaveSink sink;
  return sink;
}

}  // namespace

void SetWaveSink(WaveSink sink) { Sink() = std::move(sink); }

std::string CheckWaveImage(std::span<const uint8_t> image) { return Framing(image); }

PlayResult PlayWaveImage(std::span<const uint8_t> image) {
  if (Sink()) {
    Sink()(image);
    return {true, {}};
  }
  if (std::string why = Framing(image); !why.empty()) return {false, why};
  // A machine without a sound device plays nothing, quietly.
  const bool played = PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT);
  return {static_cast<bool>(played), {}};
}

PlayResult MixWaveImage(std::span<const uint8_t> image) {
  if (Sink()) {
    Sink()(image);
    return {true, {}};
  }
  // The system plays one sound at a time: the newest stops the one before.
  StopAudio();
  return QueueWaveImage(image);
}

PlayResult QueueWaveImage(std::span<const uint8_t> image) {
  if (Sink()) {
    Sink()(image);
    return {true, {}};
  }
  if (std::string why = Framing(image); !why.empty()) return {false, why};
  ThePlayer().Queue(std::vector<uint8_t>(image.begin(), image.end()));
  return {true, {}};
}

void StopAudio() { ThePlayer().Stop(); }

bool AudioBusy() { return ThePlayer().Busy(); }

DecodedWave DecodeWaveImage(std::span<const uint8_t> image) {
  DecodedWave d;
  d.Why = Framing(image);
  if (d.Why.empty()) d.Why = "only 8-bit and 16-bit PCM sounds can be drawn here";
  return d;
}

void CloseAudioOutput() { ThePlayer().Shut(); }

}  // namespace halvesk
