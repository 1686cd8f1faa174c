// The CD audio player's process-wide position, its sample step and its saved state.
#include "console/sound/music.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nemrecomp::music {

namespace {

// Two positions advance side by side: the disc's (currentTrack, currentSector, bufferPosition) and
// the replacement song's (sampleIndex). Neither is derived from the other, so a song may run
// longer than the tracks it stands in for.
struct Player {
  int state = kStopped;
  int firstTrack = 0;
  int lastTrack = 0;
  int repeat = 0;
  int currentTrack = 0;
  u32 currentSector = 0;
  u32 trackSectors = 0;
  u32 bufferPosition = kSectorFrames;  // kSectorFrames: the buffer is used up
  std::array<u8, kSectorBytes> buffer{};
  u64 sampleIndex = 0;
  bool repeatFlag = false;
  // Tells a pause at the request's end from one made by Pause(): Next lets a replacement sound on
  // only in the first case.
  bool ended = false;

  Disc disc;
  Replacement replacement;
};

Player& The() {
  static Player player;
  return player;
}

bool HandOut(Player& p, short& left, short& right) {
  // Four bytes a frame, so bufferPosition must be below kSectorFrames: frame 587 starts at byte
  // 2348 and ends with the buffer's last, 2351.
  const u8* frame = p.buffer.data() + p.bufferPosition * 4;
  left = short(u16(frame[0] | (frame[1] << 8)));
  right = short(u16(frame[2] | (frame[3] << 8)));
  ++p.bufferPosition;
  return true;
}

// The disc's own position, moved sector by sector whether or not a replacement is heard.
bool DiscPart(Player& p, short& left, short& right) {
  if (p.bufferPosition < kSectorFrames) return HandOut(p, left, right);
  // Goes round again only after moving to a track that has sectors, so the next pass either reads
  // one or stops.
  for (;;) {
    if (p.currentSector < p.trackSectors) {
      if (p.disc.read && p.disc.read(p.currentTrack, p.currentSector, p.buffer.data())) {
        ++p.currentSector;
        p.bufferPosition = 0;
        return HandOut(p, left, right);
      }
      p.state = kStopped;
      return false;
    }
    int next;
    if (p.currentTrack < p.lastTrack) {
      next = p.currentTrack + 1;
    } else if (p.repeat < 1) {
      // Paused rather than stopped, which keeps currentTrack and lets Next go on with a
      // replacement.
      p.state = kPaused;
      p.ended = true;
      return false;
    } else {
      // A repeat of 2 falls to 1, then 0, giving three passes in all; 15 or more is never counted
      // down and so never ends.
      if (p.repeat <= 14) --p.repeat;
      next = p.firstTrack;
    }
    p.currentTrack = next;
    p.currentSector = 0;
    p.trackSectors = p.disc.sectors ? p.disc.sectors(p.currentTrack) : 0;
    if (p.trackSectors == 0) {
      p.state = kStopped;
      return false;
    }
  }
}

// Runs after DiscPart and overwrites its sample. Without a replacement sample the output is
// silence, not the disc's sound, and the result is the disc's own.
bool ReplacementPart(Player& p, short& left, short& right, bool discResult) {
  s16 l = 0, r = 0;
  if (p.replacement.sample && p.replacement.sample(p.firstTrack, p.sampleIndex, p.repeatFlag, l, r)) {
    ++p.sampleIndex;
    left = l;
    right = r;
    return true;
  }
  left = right = 0;
  return discResult;
}

}  // namespace

void SetDisc(Disc disc) { The().disc = std::move(disc); }
void SetReplacement(Replacement replacement) { The().replacement = std::move(replacement); }

// True only if the sectors callback is set, which is why Play calls it again unchecked.
bool IsAudioTrack(int track) {
  const Player& p = The();
  return p.disc.sectors && p.disc.sectors(track) != 0;
}

void Play(int first, int last, int repeat) {
  Player& p = The();
  if (IsAudioTrack(first)) {
    p.firstTrack = first;
    // Play(5, 2) plays track 5 alone; IsPlaying raises its last track the same way to match.
    p.lastTrack = std::max(first, last);
    p.repeat = repeat;
    p.currentTrack = first;
    p.currentSector = 0;
    p.trackSectors = p.disc.sectors(first);
    p.bufferPosition = kSectorFrames;
    p.state = kPlaying;
    p.sampleIndex = 0;
    p.repeatFlag = repeat > 0;
  } else {
    p.state = kStopped;
    p.currentTrack = 0;
    p.bufferPosition = kSectorFrames;
  }
  p.ended = false;
}

void Stop() {
  Player& p = The();
  p.state = kStopped;
  p.currentTrack = 0;
  p.bufferPosition = kSectorFrames;
  p.ended = false;
}

void Pause() {
  Player& p = The();
  // A stopped player stays stopped, so a later Resume cannot start it.
  if (p.state == kPlaying) p.state = kPaused;
}

void Resume() {
  Player& p = The();
  if (p.state == kPaused && p.currentTrack != 0) {
    p.state = kPlaying;
    p.ended = false;
  }
}

int GetState() { return The().state; }

bool IsPlaying(int first, int last) {
  const Player& p = The();
  return p.state == kPlaying && p.firstTrack == first && p.lastTrack == std::max(first, last);
}

int CurrentTrack() { return The().currentTrack; }
// The next sector to read: already 1 while sector 0 is being heard.
unsigned CurrentSector() { return The().currentSector; }

bool Next(short& left, short& right) {
  Player& p = The();
  left = right = 0;
  if (p.state == kStopped) return false;
  // The replacement goes by the request's first track, whichever track the disc is on.
  const bool replaced = p.replacement.has && p.replacement.has(p.firstTrack);
  if (p.state == kPaused) {
    // After the request ended, a replacement song plays on until it has no more samples.
    if (replaced && p.ended) return ReplacementPart(p, left, right, false);
    return false;
  }
  const bool result = DiscPart(p, left, right);
  if (!replaced) return result;
  // DiscPart may just have stopped the player on a failed read or a track without sectors, and
  // that silences the replacement too.
  if (p.state == kStopped) {
    left = right = 0;
    return false;
  }
  return ReplacementPart(p, left, right, result);
}

// Saving and loading share this one sequence, so the order and width of the values are the format.
void Serialize(Archive& ar) {
  Player& p = The();
  ar.Tag(MakeTag("MUSI"));
  ar.Value(p.state);
  ar.Value(p.firstTrack);
  ar.Value(p.lastTrack);
  ar.Value(p.repeat);
  ar.Value(p.currentTrack);
  ar.Value(p.currentSector);
  ar.Value(p.trackSectors);
  ar.Value(p.bufferPosition);
  // Saved so that a load in mid-sector goes on without reading the disc again.
  ar.Raw(p.buffer.data(), p.buffer.size());
  ar.Value(p.sampleIndex);
  u8 repeatFlag = p.repeatFlag, ended = p.ended;
  ar.Value(repeatFlag);
  ar.Value(ended);
  p.repeatFlag = repeatFlag != 0;
  p.ended = ended != 0;
  if (ar.Reading()) {
    // The position indexes the buffer and the state picks the step: a state file is not trusted.
    if (p.bufferPosition > kSectorFrames) {
      p.bufferPosition = kSectorFrames;
      ar.Fail();
    }
    if (p.state < kStopped || p.state > kPlaying) {
      p.state = kStopped;
      ar.Fail();
    }
  }
}

}  // namespace nemrecomp::music
