// Sound output: plays a complete RIFF/WAVE image held in memory and returns
// once it has been heard to its end. On Linux over SDL2 (audio_output_sdl):
// the image is decoded from memory (PCM 8/16-bit, IMA and MS ADPCM, mono or
// stereo, any rate), converted to the device's format, queued, and waited
// for. On Windows the system's own playback decodes and plays it
// (audio_output_win).
//
// The device is opened at the first sound and kept. A machine without a
// sound device plays nothing: the call returns at once, quietly for a sound
// that would have played. An image
// that cannot be decoded, or whose damaged rate or length would make it play
// for more than kMaxSampleSeconds or convert to an absurd size, is refused
// before any conversion, with the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace halvesk {

// No sample of the games comes near a minute.
constexpr double kMaxSampleSeconds = 60.0;

struct PlayResult {
  bool Played = false;
  std::string Why;  // why an image was refused; empty when it played or there is no device
};
PlayResult PlayWaveImage(std::span<const uint8_t> image);

// Decodes and converts image to the device's format without playing it and
// without a device: why it would be refused, or empty.
std::string CheckWaveImage(std::span<const uint8_t> image);

// Starts image playing after whatever is queued and returns at once, without
// waiting for it to be heard; refusals as PlayWaveImage.
PlayResult QueueWaveImage(std::span<const uint8_t> image);
// Starts image playing at once, over whatever plays (an animation's cues
// overlap): with SDL on a voice of its own, mixed by the system, up to six at
// once, the oldest cut after that; on Windows the newest sound stops the one
// before, as the system plays one sound at a time. Refusals as PlayWaveImage.
PlayResult MixWaveImage(std::span<const uint8_t> image);
// Stops what is playing and drops what is queued.
void StopAudio();
// True while queued sound remains to be played.
bool AudioBusy();

// An image decoded to 16-bit values at the output's rate, one channel, for
// drawing: the formats SDL decodes (PCM, IMA and MS ADPCM).
struct DecodedWave {
  std::vector<int16_t> Values;
  int Rate = 0;
  int Channels = 0;
  std::string Why;  // why it could not be decoded
};
DecodedWave DecodeWaveImage(std::span<const uint8_t> image);

// Closes the device (the next sound opens it again). With SDL's disk driver
// this also completes the file it writes.
void CloseAudioOutput();

// Test seam: replaces the device with a function that receives each image;
// an empty function restores the device.
using WaveSink = std::function<void(std::span<const uint8_t> image)>;
void SetWaveSink(WaveSink sink);

}  // namespace halvesk
