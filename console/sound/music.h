// The CD audio player: plays the disc's audio tracks one stereo sample at a time as the CD block
// would, and lets a replacement soundtrack stand in for them. One player for the process; it
// reaches the disc and the soundtrack only through the callbacks installed here.
#pragma once

#include <functional>

#include "console/archive.h"
#include "console/types.h"

namespace nemrecomp::music {

// A raw audio sector: 588 stereo frames of 16-bit little-endian samples, left then right.
constexpr unsigned kSectorBytes = 2352;
constexpr unsigned kSectorFrames = 588;

struct Disc {
  // Sectors of an audio track; 0 when the track is not an audio track or does not exist.
  std::function<unsigned(int track)> sectors;
  // Fills kSectorBytes with the raw sector (index from 0 within the track); false when it cannot.
  std::function<bool(int track, unsigned sector, u8* bytes)> read;
};

struct Replacement {
  std::function<bool(int track)> has;
  // One sample of the track's song at 44,100 Hz; false when there is none (past a song's end).
  std::function<bool(int track, u64 index, bool repeat, s16& left, s16& right)> sample;
};

enum State : int { kStopped = 0, kPaused = 1, kPlaying = 2 };

void SetDisc(Disc disc);
void SetReplacement(Replacement replacement);
bool IsAudioTrack(int track);

// Plays first through last (raised to first), then again from first while repeats last: 0 none,
// 1-14 that many more passes, 15 or more for ever. A first track without sectors stops the player.
void Play(int first, int last, int repeat);
void Stop();
void Pause();
void Resume();
int GetState();
bool IsPlaying(int first, int last);
int CurrentTrack();
unsigned CurrentSector();

// The next sample pair for the sound chip's CD input; false (and silence) when nothing plays.
bool Next(short& left, short& right);

// The player's section of the save state ("MUSI"); the callbacks are not part of it.
void Serialize(Archive& ar);

}  // namespace nemrecomp::music
