// The CD audio player over a fake disc whose samples name their own place (left: track * 1000 +
// sector, right: frame), and a fake replacement whose samples name their index.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/sound/music.h"

namespace {

namespace music = nemrecomp::music;
using nemrecomp::Archive;
using nemrecomp::s16;
using nemrecomp::u64;
using nemrecomp::u8;

struct Sample {
  short left, right;
  bool ok;
};

class CdAudio : public ::testing::Test {
 protected:
  std::map<int, unsigned> tracks = {{1, 0}, {2, 3}, {3, 2}, {4, 1}};  // track 1 is data
  int reads = 0;
  int failAtRead = -1;
  // Replacement: by first track, how many samples its song has (-1 without end).
  std::map<int, long long> songs;

  void SetUp() override {
    music::SetDisc({[this](int t) { return tracks.count(t) ? tracks[t] : 0u; },
                    [this](int t, unsigned s, u8* bytes) {
                      if (reads++ == failAtRead) return false;
                      for (unsigned f = 0; f < music::kSectorFrames; ++f) {
                        const unsigned left = unsigned(t) * 1000 + s;
                        bytes[f * 4 + 0] = u8(left), bytes[f * 4 + 1] = u8(left >> 8);
                        bytes[f * 4 + 2] = u8(f), bytes[f * 4 + 3] = u8(f >> 8);
                      }
                      return true;
                    }});
    music::SetReplacement({[this](int t) { return songs.count(t) != 0; },
                           [this](int t, u64 index, bool, s16& l, s16& r) {
                             if (!songs.count(t)) return false;
                             if (songs[t] >= 0 && index >= u64(songs[t])) return false;
                             l = s16(-1 - int(index % 30000));
                             r = s16(t);
                             return true;
                           }});
    music::Stop();
  }

  // The callbacks point into this fixture: nothing may call them once it is gone.
  void TearDown() override {
    music::Stop();
    music::SetDisc({});
    music::SetReplacement({});
  }

  Sample Next() {
    Sample s{};
    s.ok = music::Next(s.left, s.right);
    return s;
  }
  // Samples handed out until Next first returns false (bounded).
  long long CountUntilSilent(long long limit = 100000) {
    long long n = 0;
    while (n < limit && Next().ok) ++n;
    return n;
  }
};

TEST_F(CdAudio, FirstSampleReadsSectorZero) {
  music::Play(2, 2, 0);
  EXPECT_EQ(music::GetState(), music::kPlaying);
  const Sample s = Next();
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.left, 2000);
  EXPECT_EQ(s.right, 0);
  EXPECT_EQ(music::CurrentSector(), 1u);
  EXPECT_EQ(music::CurrentTrack(), 2);
}

TEST_F(CdAudio, LastTrackIsRaisedToTheFirst) {
  music::Play(3, 2, 0);
  EXPECT_TRUE(music::IsPlaying(3, 2));
  EXPECT_TRUE(music::IsPlaying(3, 3));
  EXPECT_EQ(CountUntilSilent(), 2 * 588);  // track 3 only
}

TEST_F(CdAudio, TrackWithoutSectorsStops) {
  music::Play(1, 3, 0);
  EXPECT_EQ(music::GetState(), music::kStopped);
  EXPECT_EQ(music::CurrentTrack(), 0);
  EXPECT_FALSE(Next().ok);
  EXPECT_FALSE(music::IsAudioTrack(1));
  EXPECT_TRUE(music::IsAudioTrack(2));
  EXPECT_FALSE(music::IsAudioTrack(9));
}

TEST_F(CdAudio, PlaysTheRangeInOrderThenEndsPaused) {
  music::Play(2, 3, 0);
  std::vector<int> sectorsHeard;
  Sample s;
  while ((s = Next()).ok) {
    if (s.right == 0) sectorsHeard.push_back(s.left);
  }
  EXPECT_EQ(sectorsHeard, (std::vector<int>{2000, 2001, 2002, 3000, 3001}));
  EXPECT_EQ(music::GetState(), music::kPaused);
  // Resume plays again, but nothing is left: the next sample ends the request once more.
  music::Resume();
  EXPECT_EQ(music::GetState(), music::kPlaying);
  EXPECT_FALSE(Next().ok);
  EXPECT_EQ(music::GetState(), music::kPaused);
}

TEST_F(CdAudio, RepeatCounts) {
  const long long range = (3 + 2) * 588;
  const struct {
    int repeat;
    long long passes;
  } cases[] = {{0, 1}, {1, 2}, {3, 4}, {14, 15}};
  for (const auto& c : cases) {
    music::Play(2, 3, c.repeat);
    EXPECT_EQ(CountUntilSilent(), range * c.passes) << c.repeat;
    EXPECT_EQ(music::GetState(), music::kPaused) << c.repeat;
  }
  music::Play(2, 3, 15);  // 15 or more: without end
  EXPECT_EQ(CountUntilSilent(range * 40), range * 40);
  EXPECT_EQ(music::GetState(), music::kPlaying);
}

TEST_F(CdAudio, PauseHoldsThePositionAndResumeGoesOn) {
  music::Play(2, 2, 0);
  for (int i = 0; i < 10; ++i) Next();
  music::Pause();
  EXPECT_EQ(music::GetState(), music::kPaused);
  EXPECT_FALSE(Next().ok);
  music::Resume();
  const Sample s = Next();
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.right, 10);
}

TEST_F(CdAudio, StopForgetsTheTrack) {
  music::Play(2, 3, 0);
  Next();
  music::Stop();
  EXPECT_EQ(music::GetState(), music::kStopped);
  EXPECT_EQ(music::CurrentTrack(), 0);
  music::Resume();  // nothing to resume
  EXPECT_EQ(music::GetState(), music::kStopped);
}

TEST_F(CdAudio, UnreadableSectorStops) {
  music::Play(2, 3, 0);
  failAtRead = reads + 1;
  EXPECT_EQ(CountUntilSilent(), 588);
  EXPECT_EQ(music::GetState(), music::kStopped);
}

TEST_F(CdAudio, NextTrackWithoutSectorsStops) {
  tracks[3] = 0;
  music::Play(2, 3, 0);
  EXPECT_EQ(CountUntilSilent(), 3 * 588);
  EXPECT_EQ(music::GetState(), music::kStopped);
}

// The disc goes on sector by sector under a replacement song, which is looked up by the first
// track of the request and plays on after the disc part has ended.
TEST_F(CdAudio, ReplacementStandsInForTheDisc) {
  songs[2] = 4000;
  music::Play(2, 3, 0);
  long long n = 0;
  Sample s;
  bool allReplaced = true;
  bool sawTrackThree = false;
  while (n < 3800 && (s = Next()).ok) {
    allReplaced = allReplaced && s.right == 2 && s.left == -1 - (n % 30000);
    sawTrackThree = sawTrackThree || music::CurrentTrack() == 3;
    ++n;
  }
  EXPECT_TRUE(allReplaced);
  EXPECT_TRUE(sawTrackThree);
  EXPECT_EQ(music::GetState(), music::kPaused);  // the disc part ended at 2940 samples
  EXPECT_EQ(CountUntilSilent(), 4000 - 3800);     // the song plays to its own end
  EXPECT_EQ(music::GetState(), music::kPaused);
}

TEST_F(CdAudio, StateRoundTripsMidSector) {
  music::Play(2, 3, 1);
  for (int i = 0; i < 700; ++i) Next();  // into the second sector
  Archive out = Archive::Writer();
  music::Serialize(out);
  ASSERT_EQ(out.data.size(), 2398u);
  EXPECT_EQ(std::string(out.data.begin(), out.data.begin() + 4), "ISUM");
  std::vector<Sample> after;
  for (int i = 0; i < 1000; ++i) after.push_back(Next());

  music::Stop();
  music::Play(4, 4, 0);
  Next();
  Archive in = Archive::Reader(out.data);
  music::Serialize(in);
  ASSERT_TRUE(in.Ok());
  const int readsBefore = reads;
  for (int i = 0; i < 1000; ++i) {
    const Sample s = Next();
    ASSERT_EQ(s.left, after[i].left) << i;
    ASSERT_EQ(s.right, after[i].right) << i;
    // The restored buffer serves the rest of its sector without touching the disc.
    if (i < 588 * 2 - 700) {
      ASSERT_EQ(reads, readsBefore) << i;
    }
  }
  EXPECT_TRUE(music::IsPlaying(2, 3));
}

TEST_F(CdAudio, ShortOrBadStateIsRefused) {
  music::Play(2, 2, 0);
  Archive out = Archive::Writer();
  music::Serialize(out);

  std::vector<u8> shortened(out.data.begin(), out.data.begin() + 100);
  Archive in = Archive::Reader(shortened);
  music::Serialize(in);
  EXPECT_FALSE(in.Ok());

  std::vector<u8> bad = out.data;
  bad[4 + 28] = 0xFF;  // buffer position far past the sector's frames
  Archive badIn = Archive::Reader(bad);
  music::Serialize(badIn);
  EXPECT_FALSE(badIn.Ok());
  // The refused position is not used to index the buffer: the next sample starts a sector.
  const int readsBefore = reads;
  Next();
  EXPECT_EQ(reads, readsBefore + 1);
}

}  // namespace
