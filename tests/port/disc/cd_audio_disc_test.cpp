// The built-in test disc's audio track played through the CD audio player, from its CUE sheet and
// from its CHD, and written as a WAV file to listen to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/sound/music.h"
#include "shared/disc/disc_image.h"
#include "tests/support/disc_test_util.h"

namespace {

namespace music = nemrecomp::music;

// The player reaches the image the way the port's start-up connects them: audio tracks by number,
// sectors counted from the track's index 1.
void InstallDisc(const port::DiscImage& image) {
  const auto track = [&image](int number) -> const port::DiscImage::Track* {
    for (const auto& t : image.tracks)
      if (t.number == number) return &t;
    return nullptr;
  };
  music::SetDisc({[track](int number) {
                    const port::DiscImage::Track* t = track(number);
                    return t && t->audio ? unsigned(t->last - t->start + 1) : 0u;
                  },
                  [track, &image](int number, unsigned sector, uint8_t* bytes) {
                    const port::DiscImage::Track* t = track(number);
                    return t && image.ReadRaw(*t, sector, bytes);
                  }});
  music::SetReplacement({});
}

std::vector<int16_t> PlayTrackTwo() {
  music::Play(2, 2, 0);
  std::vector<int16_t> pcm;
  short left, right;
  while (pcm.size() < 44100 * 2 * 30 && music::Next(left, right)) {
    pcm.push_back(left);
    pcm.push_back(right);
  }
  return pcm;
}

std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> out;
  const auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t data = uint32_t(pcm.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (int16_t s : pcm) put(uint16_t(s), 2);
  return out;
}

TEST(CdAudioDisc, TestDiscTonePlaysThroughThePlayer) {
  port::DiscImage image;
  ASSERT_TRUE(image.Open(disctest::Built("testdisc.cue"))) << image.error;
  InstallDisc(image);
  ASSERT_FALSE(music::IsAudioTrack(1));
  ASSERT_TRUE(music::IsAudioTrack(2));
  const std::vector<int16_t> pcm = PlayTrackTwo();
  EXPECT_EQ(music::GetState(), music::kPaused);  // the request ended with no repeats left

  // Ten seconds of tone, cut to whole sectors: 440 Hz at 12000 on the left, 660 Hz at 9000 right.
  ASSERT_EQ(pcm.size() / 2, size_t(44100 * 10) / 588 * 588);
  for (size_t i = 0; i < pcm.size() / 2; i += 997) {
    const double t = double(i) / 44100.0;
    EXPECT_EQ(pcm[2 * i], int16_t(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * t)))) << i;
    EXPECT_EQ(pcm[2 * i + 1], int16_t(std::lround(9000.0 * std::sin(2 * M_PI * 660.0 * t)))) << i;
  }

  const std::vector<uint8_t> wav = Wav(pcm);
  const std::string path = std::string(KESTRUNE_BINARY_DIR) + "/cd_audio_testdisc.wav";
  disctest::Save(path, wav);
  EXPECT_EQ(disctest::Load(path).size(), 44 + pcm.size() * 2);

  port::DiscImage chd;
  ASSERT_TRUE(chd.Open(disctest::Built("testdisc.chd"))) << chd.error;
  InstallDisc(chd);
  EXPECT_EQ(PlayTrackTwo(), pcm);
  music::Stop();
  music::SetDisc({});
}

}  // namespace
