// port/soundtrack: the replacement soundtrack and the decoders of its sound files.
//
// The replacement soundtrack: the player's own sound files, or audio tracks of other games' disc
// images, found in a folder and played in place of the game's CD music. Open decides one song per
// CD track and writes songs.txt; Load decodes a song on a thread of its own into 44,100 Hz stereo;
// Sample hands the CD audio player one stereo pair at a time, looped and scaled as asked.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/sound/music.h"
#include "shared/disc/disc_image.h"
#include "port/soundtrack/decoder.h"

namespace port {

class Soundtrack {
 public:
  struct Song {
    std::string file;  // a sound file's path; empty for a disc song
    std::string disc;  // a disc image's path
    int32_t discTrack = 0;
    double loopStart = -1.0, loopEnd = -1.0;  // seconds, from soundtrack.ini
    int32_t loop = -1;                        // -1 as the game asks, 0 always, 1 once
    int32_t volume = 100;
  };

  // One loaded song, shared between the main thread and its decode thread without locks: the
  // thread fills pcm from the front and publishes how far with `ready`.
  struct Samples {
    Samples() = default;
    Samples(const Samples&) = delete;
    Samples& operator=(const Samples&) = delete;
    ~Samples();
    std::vector<int16_t> pcm;  // sized before the thread starts, never resized
    std::atomic<uint64_t> ready{0};
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> length{0};
    uint64_t loopStart = 0, loopEnd = 0;  // frames at 44,100 Hz; loopEnd 0 is the song's end
    int32_t volume = 100;
    pthread_t thread{};
    bool threadStarted = false;
    const DiscImage* disc = nullptr;
    const DiscImage::Track* track = nullptr;
    uint64_t cachedSector = ~uint64_t(0);
    uint8_t sector[2352] = {};
  };

  Soundtrack() = default;
  ~Soundtrack();
  Soundtrack(const Soundtrack&) = delete;
  Soundtrack& operator=(const Soundtrack&) = delete;

  int Open(const std::string& folder);
  void Close();
  static std::string SongList();
  std::string Status() const;
  DiscImage* Disc(const std::string& path);
  // Whether the CD audio player should ask this soundtrack for `track`.
  bool Has(int track) const;
  Samples* Load(int index);
  bool Sample(int track, uint64_t index, bool repeat, int16_t& left, int16_t& right);
  static void DecodeSong(Samples* samples, std::unique_ptr<Decoder> decoder);
  // Has and Sample as the CD audio player's replacement; the soundtrack must outlive its use.
  nemrecomp::music::Replacement AsReplacement();

  // The folder of `--soundtrack`, else "soundtrack" beside the `--settings` file; empty for none.
  static std::string Folder(const std::string& soundtrackOption, const std::string& settingsPath);

  // Starts a decode thread; a seam so that tests can make the start fail.
  static int (*startThread)(pthread_t* thread, void* (*body)(void*), void* arg);

  bool on = false;
  std::vector<Song> songs;
  std::vector<int32_t> trackSongs;
  int32_t volume = 100;
  std::map<int, std::shared_ptr<Samples>> loaded;
  std::list<int> recent;
  std::map<std::string, std::unique_ptr<DiscImage>> images;
  std::vector<std::string> discLines;
  std::map<std::string, std::string> discNames;
  std::map<std::string, std::string> displayNames;

 private:
  void Forget(int index);
};

// soundtrack.ini's sections (lower-case names; "" before the first header) of lower-case keys.
using SoundtrackIni = std::map<std::string, std::map<std::string, std::string>>;
SoundtrackIni ReadSoundtrackIni(const std::vector<std::string>& lines);
std::string TrimSpace(const std::string& text);
double ParseSeconds(const std::string& text);

}  // namespace port
