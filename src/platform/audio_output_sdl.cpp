#include "platform/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace halvesk {
namespace {

// The games' own rate; stereo so that stereo images keep both channels.
constexpr int kDeviceRate = 22050;
constexpr Uint8 kDeviceChannels = 2;
constexpr Uint16 kDeviceSamples = 256;  // about 12 ms: the wait after a sound stays short
// What a conversion may take; a minute of the device's format is 5 MiB.
constexpr uint64_t kMaxConversionBytes = uint64_t{256} << 20;

// SDL is loaded when the first sound is decoded, not when the program
// starts: the audio stack brings in dozens of libraries that a tool which
// plays nothing should not pay for at start-up.
struct SdlApi {
  void* Handle = nullptr;
  decltype(&::SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
  decltype(&::SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&::SDL_ConvertAudio) ConvertAudio = nullptr;
  decltype(&::SDL_Delay) Delay = nullptr;
  decltype(&::SDL_FreeWAV) FreeWAV = nullptr;
  decltype(&::SDL_GetError) GetError = nullptr;
  decltype(&::SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
  decltype(&::SDL_GetTicks64) GetTicks64 = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&::SDL_QueueAudio) QueueAudio = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_RWFromConstMem) RWFromConstMem = nullptr;
  decltype(&::SDL_SetHint) SetHint = nullptr;
};

SdlApi LoadSdl() {
  SdlApi api;
  void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return api;
  bool complete = true;
  auto bind = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
    complete = complete && fn;
  };
  bind(api.BuildAudioCVT, "SDL_BuildAudioCVT");
  bind(api.ClearQueuedAudio, "SDL_ClearQueuedAudio");
  bind(api.CloseAudioDevice, "SDL_CloseAudioDevice");
  bind(api.ConvertAudio, "SDL_ConvertAudio");
  bind(api.Delay, "SDL_Delay");
  bind(api.FreeWAV, "SDL_FreeWAV");
  bind(api.GetError, "SDL_GetError");
  bind(api.GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
  bind(api.GetTicks64, "SDL_GetTicks64");
  bind(api.InitSubSystem, "SDL_InitSubSystem");
  bind(api.LoadWAV_RW, "SDL_LoadWAV_RW");
  bind(api.OpenAudioDevice, "SDL_OpenAudioDevice");
  bind(api.PauseAudioDevice, "SDL_PauseAudioDevice");
  bind(api.QueueAudio, "SDL_QueueAudio");
  bind(api.QuitSubSystem, "SDL_QuitSubSystem");
  bind(api.RWFromConstMem, "SDL_RWFromConstMem");
  bind(api.SetHint, "SDL_SetHint");
  if (complete) api.Handle = handle;
  return api;
}

// The loaded library's functions; Available() tells whether there is one.
const SdlApi& Api() {
  static const SdlApi api = LoadSdl();
  return api;
}
bool Available() { return Api().Handle != nullptr; }

// Sounds that overlap (an animation's cues) play on voices of their own:
// further openings of the same device, which the system mixes.
constexpr size_t kVoices = 6;

struct Output {
  bool tried = false;
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec device{};  // the format the device was opened with
  WaveSink sink;
  std::vector<SDL_AudioDeviceID> voices;
  size_t nextVoice = 0;  // the voice cut first when all are busy
};

Output& State() {
  static Output output;
  return output;
}

SDL_AudioSpec DeviceFormat() {
  SDL_AudioSpec format{};
  format.freq = kDeviceRate;
  format.format = AUDIO_S16SYS;
  format.channels = kDeviceChannels;
  format.samples = kDeviceSamples;
  return format;
}

bool OpenDevice(Output& out) {
  if (out.id) return true;
  if (out.tried || !Available()) return false;
  out.tried = true;
  // The audio starts SDL's event system, which would otherwise take over
  // SIGINT and SIGTERM: the program's own handling (or the default, which
  // ends it) must stay in force after the first sound.
  Api().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (Api().InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want = DeviceFormat();
  out.id = Api().OpenAudioDevice(nullptr, 0, &want, &out.device, 0);
  if (!out.id) {
    Api().QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

void SetWaveSink(WaveSink sink) { State().sink = std::move(sink); }

void CloseAudioOutput() {
  Output& out = State();
  for (SDL_AudioDeviceID voice : out.voices) Api().CloseAudioDevice(voice);
  out.voices.clear();
  if (out.id) {
    Api().CloseAudioDevice(out.id);
    Api().QuitSubSystem(SDL_INIT_AUDIO);
  }
  out.id = 0;
  out.tried = false;
}

namespace {

// An image decoded and converted to the device's format; Why says why not.
struct Converted {
  std::vector<uint8_t> Pcm;
  std::string Why;
};

// The PCM frames of the device's format, from images that SDL decodes:
// PCM 8/16-bit, IMA and MS ADPCM, any rate. A damaged rate (a few Hz) or
// length that would stretch a sample past kMaxSampleSeconds, or make the
// conversion's lengths overflow, is refused before converting.
Converted Convert(std::span<const uint8_t> image, const SDL_AudioSpec& device) {
  if (!Available()) return {{}, "sounds cannot be decoded here: libSDL2 cannot be loaded"};
  if (image.empty()) return {{}, "the sample is empty"};
  if (image.size() > INT32_MAX) return {{}, "the sample is larger than 2 GiB"};
  SDL_RWops* rw = Api().RWFromConstMem(image.data(), static_cast<int>(image.size()));
  if (!rw) return {{}, Api().GetError()};
  SDL_AudioSpec wav{};
  Uint8* pcm = nullptr;
  Uint32 pcmBytes = 0;
  if (!Api().LoadWAV_RW(rw, 1, &wav, &pcm, &pcmBytes))
    return {{}, std::string("it is not a sound that can be decoded (") + Api().GetError() + ")"};
  std::unique_ptr<Uint8, decltype(Api().FreeWAV)> decoded(pcm, Api().FreeWAV);
  if (pcmBytes == 0 || !pcm) return {{}, "it holds no sound"};

  const double sampleFrameBytes = std::max(1, SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels);
  const double length = wav.freq > 0 ? pcmBytes / sampleFrameBytes / wav.freq : 1e9;
  if (length > kMaxSampleSeconds) {
    char why[128];
    std::snprintf(why, sizeof why, "it would play for %.0f seconds at %d Hz: its rate or length is damaged", length, wav.freq);
    return {{}, why};
  }
  SDL_AudioCVT cvt;
  const int build = Api().BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, device.format, device.channels, device.freq);
  if (build < 0) return {{}, std::string("its format cannot be converted (") + Api().GetError() + ")"};
  if (!cvt.needed) return {std::vector<uint8_t>(pcm, pcm + pcmBytes), {}};
  const uint64_t workBytes = uint64_t{pcmBytes} * static_cast<uint64_t>(std::max(cvt.len_mult, 1));
  if (cvt.len_mult < 1 || workBytes > kMaxConversionBytes || pcmBytes > INT32_MAX)
    return {{}, "its conversion would need more than 256 MiB: its rate is damaged"};
  std::vector<uint8_t> work(static_cast<size_t>(workBytes));
  if (pcmBytes > 0) std::memcpy(work.data(), pcm, pcmBytes);
  cvt.len = static_cast<int>(pcmBytes);
  cvt.buf = work.data();
  if (Api().ConvertAudio(&cvt) != 0) return {{}, std::string("its conversion failed (") + Api().GetError() + ")"};
  if (cvt.len_cvt < 0 || static_cast<uint64_t>(cvt.len_cvt) > workBytes) return {{}, "its conversion went wrong"};
  work.resize(static_cast<size_t>(cvt.len_cvt));
  return {std::move(work), {}};
}

}  // namespace

std::string CheckWaveImage(std::span<const uint8_t> image) { return Convert(image, DeviceFormat()).Why; }

DecodedWave DecodeWaveImage(std::span<const uint8_t> image) {
  SDL_AudioSpec mono = DeviceFormat();
  mono.channels = 1;
  Converted c = Convert(image, mono);
  DecodedWave d;
  if (!c.Why.empty()) {
    d.Why = c.Why;
    return d;
  }
  d.Rate = mono.freq;
  d.Channels = 1;
  d.Values.resize(c.Pcm.size() / 2);
  if (!d.Values.empty()) std::memcpy(d.Values.data(), c.Pcm.data(), d.Values.size() * 2);
  return d;
}

namespace {

// A sound handed to the sink, or converted, queued and started on the
// device; Queued when the device has it, with its length in seconds.
struct Started {
  PlayResult Result;
  bool Queued = false;
  double Seconds = 0;
};

Started Start(std::span<const uint8_t> image) {
  Output& out = State();
  if (out.sink) {
    out.sink(image);
    return {{true, {}}};
  }
  // Without a device nothing plays, quietly; a damaged sample is still told.
  if (!OpenDevice(out)) return {{false, Convert(image, DeviceFormat()).Why}};
  Converted converted = Convert(image, out.device);
  if (!converted.Why.empty()) return {{false, converted.Why}};
  const Uint32 bytes = static_cast<Uint32>(converted.Pcm.size());
  if (bytes == 0 || Api().QueueAudio(out.id, converted.Pcm.data(), bytes) != 0) return {};
  Api().PauseAudioDevice(out.id, 0);
  const int frameBytes = SDL_AUDIO_BITSIZE(out.device.format) / 8 * out.device.channels;
  return {{true, {}}, true, static_cast<double>(bytes) / (frameBytes * out.device.freq)};
}

}  // namespace

PlayResult QueueWaveImage(std::span<const uint8_t> image) { return Start(image).Result; }

PlayResult MixWaveImage(std::span<const uint8_t> image) {
  Output& out = State();
  if (out.sink) {
    out.sink(image);
    return {true, {}};
  }
  if (!OpenDevice(out)) return {false, Convert(image, DeviceFormat()).Why};
  Converted converted = Convert(image, out.device);
  if (!converted.Why.empty()) return {false, converted.Why};
  // An idle voice, a new one, or (all busy) the one whose turn it is to be cut.
  SDL_AudioDeviceID voice = 0;
  for (SDL_AudioDeviceID v : out.voices)
    if (Api().GetQueuedAudioSize(v) == 0) voice = v;
  if (!voice && out.voices.size() < kVoices) {
    SDL_AudioSpec want = out.device, got{};
    if (SDL_AudioDeviceID v = Api().OpenAudioDevice(nullptr, 0, &want, &got, 0)) {
      if (got.format == out.device.format && got.channels == out.device.channels && got.freq == out.device.freq) {
        out.voices.push_back(v);
        voice = v;
      } else {
        Api().CloseAudioDevice(v);
      }
    }
  }
  if (!voice) {
    if (out.voices.empty()) return QueueWaveImage(image);  // one voice only: the sounds take turns
    voice = out.voices[out.nextVoice++ % out.voices.size()];
    Api().ClearQueuedAudio(voice);
  }
  const Uint32 bytes = static_cast<Uint32>(converted.Pcm.size());
  if (bytes == 0 || Api().QueueAudio(voice, converted.Pcm.data(), bytes) != 0) return {};
  Api().PauseAudioDevice(voice, 0);
  return {true, {}};
}

void StopAudio() {
  Output& out = State();
  for (SDL_AudioDeviceID voice : out.voices) Api().ClearQueuedAudio(voice);
  if (!out.id) return;
  Api().PauseAudioDevice(out.id, 1);
  Api().ClearQueuedAudio(out.id);
}

bool AudioBusy() {
  const Output& out = State();
  return out.id && Api().GetQueuedAudioSize(out.id) > 0;
}

PlayResult PlayWaveImage(std::span<const uint8_t> image) {
  const Started started = Start(image);
  if (!started.Queued) return started.Result;
  const Uint64 start = Api().GetTicks64();
  const Output& out = State();
  const double seconds = started.Seconds;
  // Wait for the queue to drain, then for the device's last buffer to play.
  // A device that stops taking data is given up on well after the sound's own
  // length, so a broken driver cannot hang the editor.
  const Uint64 limit = static_cast<Uint64>(seconds * 1000) + 2000;
  while (Api().GetQueuedAudioSize(out.id) > 0 && Api().GetTicks64() - start < limit) Api().Delay(1);
  // The queue empties when the device takes its last buffer; that buffer
  // ends about one buffer period later, and never before the sound's length.
  const Uint64 period = 1000u * out.device.samples / static_cast<Uint64>(out.device.freq);
  const Uint64 done = Api().GetTicks64() + period;
  const Uint64 soundEnd = start + static_cast<Uint64>(seconds * 1000);
  const Uint64 until = std::max(done, soundEnd);
  const Uint64 now = Api().GetTicks64();
  if (until > now) Api().Delay(static_cast<Uint32>(until - now));
  Api().PauseAudioDevice(out.id, 1);
  Api().ClearQueuedAudio(out.id);
  return {true, {}};
}

}  // namespace halvesk
