/*
 * Finds a song for each CD track in a folder of sound files and disc images, then serves it as
 * 44,100 Hz stereo. Open gathers sound files, soundtrack.ini and disc images, picks at most one
 * song per track, and fills songs and trackSongs, which maps a track number to a song index or -1.
 * Sample turns a track into a song through trackSongs and calls Load, which keeps the few most
 * recently used songs. File songs are resampled by DecodeSong on a thread of their own, while disc
 * songs are read sector by sector as they are asked for. A file song that cannot be opened or
 * started is taken out of trackSongs by Forget, after which Has refuses its tracks.
 */
#include "port/soundtrack/soundtrack.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "console/game_side/game_definition.h"
#include "shared/settings/ini.h"

namespace port {

namespace fs = std::filesystem;

namespace {

// The CD rate. Files are resampled to it, so a position means the same time in a file song and in
// a disc song.
constexpr double kOutputRate = 44100.0;
constexpr uint32_t kChunkFrames = 4096;
// Frames between two updates of `ready`, about 23 ms of sound. A larger step makes Sample wait
// longer at the start of a song.
constexpr uint64_t kPublishEvery = 1024;
// Decoded songs are held whole at 4 bytes a frame: three minutes take 180 * 44100 * 4 bytes, about
// 32 MB, for each song kept.
constexpr size_t kLoadedSongs = 3;

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through
// unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool IsContent(const std::string& folder) { return folder.rfind("content://", 0) == 0; }

// Expects the extension in lower case with its dot. It only picks candidates by name; the decoder
// goes by the file's content.
bool IsSoundExtension(const std::string& ext) {
  return ext == ".ogg" || ext == ".oga" || ext == ".flac" || ext == ".mp3" || ext == ".wav";
}

// Percent, 0 to 400. Text that atoi cannot read as a number arrives here as 0, which is silence.
int32_t ClampVolume(int v) { return std::max(0, std::min(v, 400)); }

// Rounds to nearest and saturates, so a sum or volume above full scale clips instead of wrapping
// to the opposite sign.
int16_t Clamp16(float v) {
  const long r = std::lroundf(v);
  return int16_t(std::max(-32768L, std::min(r, 32767L)));
}

std::string FileNamePart(const std::string& path) { return fs::path(path).filename().string(); }

int DefaultStart(pthread_t* thread, void* (*body)(void*), void* arg) {
  return pthread_create(thread, nullptr, body, arg);
}

// What the decode thread is handed: the decoder is owned by the job, the samples are only borrowed
// and stay alive because ~Samples joins the thread.
struct DecodeJob {
  Soundtrack::Samples* samples;
  std::unique_ptr<Decoder> decoder;
};

// Takes ownership of the job, so it is freed here once the thread runs. Load deletes it itself
// only when the thread did not start.
void* DecodeThread(void* arg) {
  std::unique_ptr<DecodeJob> job(static_cast<DecodeJob*>(arg));
  Soundtrack::DecodeSong(job->samples, std::move(job->decoder));
  return nullptr;
}

}  // namespace

int (*Soundtrack::startThread)(pthread_t*, void* (*)(void*), void*) = DefaultStart;

std::string TrimSpace(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Reads "s", "m:s" or "h:m:s" from left to right, multiplying by 60 at each colon: "1:02.5" gives
// 1, then 1 * 60 + 2.5 = 62.5. Empty text gives 0.
double ParseSeconds(const std::string& text) {
  double result = 0;
  size_t start = 0;
  while (true) {
    const size_t colon = text.find(':', start);
    // After the last colon `colon` is npos, and the oversized count makes substr take the rest of
    // the text.
    result = result * 60 + std::atof(text.substr(start, colon - start).c_str());
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return result;
}

// Section names and keys are lowered, values keep their case. A key given twice keeps its last
// value, and a header without its closing bracket is skipped, so the keys below it still go to the
// section before.
SoundtrackIni ReadSoundtrackIni(const std::vector<std::string>& lines) {
  SoundtrackIni ini;
  std::string section;
  for (const std::string& raw : lines) {
    const std::string line = TrimSpace(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos) continue;
      section = Lower(TrimSpace(line.substr(1, close - 1)));
      // Creates the section even if no key follows, so that Open can find it by name.
      ini[section];
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Lower(TrimSpace(line.substr(0, eq)));
    std::string value = line.substr(eq + 1);
    // A comment after a value is cut off, so "80 # quiet" reads as 80. File and disc names are
    // left whole because they may contain these characters, as in "Song #1.ogg".
    if (key != "file" && key != "disc") {
      const size_t cut = value.find_first_of("#;");
      if (cut != std::string::npos) value.resize(cut);
    }
    ini[section][key] = TrimSpace(value);
  }
  return ini;
}

// Runs before the members are destroyed, so pcm outlives the thread that writes it. DecodeSong
// looks at `stop` before each output frame, so the join waits for little more than the frame in
// progress. Without a started thread there is no valid handle to join.
Soundtrack::Samples::~Samples() {
  stop.store(true, std::memory_order_relaxed);
  if (threadStarted) pthread_join(thread, nullptr);
}

Soundtrack::~Soundtrack() { Close(); }

// Loaded songs go first: a disc song holds plain pointers to an image and one of its tracks, which
// must not outlive `images`.
void Soundtrack::Close() {
  loaded.clear();  // each song stops and joins its thread
  recent.clear();
  songs.clear();
  trackSongs.clear();
  images.clear();
  displayNames.clear();
}

std::string Soundtrack::Folder(const std::string& soundtrackOption, const std::string& settingsPath) {
  if (!soundtrackOption.empty()) return soundtrackOption;
  if (settingsPath.empty()) return "";
  return (fs::path(settingsPath).parent_path() / "soundtrack").string();
}

// Opens each image once and remembers a failure as null, so a bad image is reported a single time.
// The pointer belongs to `images` and holds until Close.
DiscImage* Soundtrack::Disc(const std::string& path) {
  const auto it = images.find(path);
  if (it != images.end()) return it->second.get();
  auto image = std::make_unique<DiscImage>();
  if (!image->Open(path)) {
    std::fprintf(stderr, "soundtrack: cannot read the disc image %s\n", path.c_str());
    image.reset();
  }
  return (images[path] = std::move(image)).get();
}

// Returns the number of songs found. Anything loaded before is dropped first, so earlier song
// indexes and Samples pointers no longer hold.
int Soundtrack::Open(const std::string& folder) {
  Close();
  const nemrecomp::Game& game = *nemrecomp::TheGame();
  const bool content = IsContent(folder);
  std::error_code ec;
  if (!content) fs::create_directories(folder, ec);

  // Sound files by lower-case stem, the first listed kept.
  std::map<std::string, std::string> soundFiles, names;
  if (content) {
    for (const content::Entry& e : content::List(folder, 0)) {
      if (e.directory) continue;
      const std::string name = Lower(e.name);
      names.emplace(name, e.address);
      displayNames[e.address] = e.name;
      const fs::path p(name);
      if (IsSoundExtension(p.extension().string())) soundFiles.emplace(p.stem().string(), e.address);
    }
  } else {
    // Errors go to `ec` instead of being thrown, and end the walk with what was found so far.
    // Whether an entry is a regular file is checked later, once a track has chosen it.
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path name = it->path().filename();
      if (IsSoundExtension(Lower(name.extension().string())))
        soundFiles.emplace(Lower(name.stem().string()), (fs::path(folder) / name).string());
    }
  }

  SoundtrackIni ini;
  if (content) {
    const auto it = names.find("soundtrack.ini");
    if (it != names.end()) {
      const auto bytes = content::Read(it->second);
      std::vector<std::string> lines;
      std::string line;
      for (uint8_t b : bytes) {
        if (b == '\n') {
          lines.push_back(line);
          line.clear();
        } else {
          line += char(b);
        }
      }
      lines.push_back(line);
      ini = ReadSoundtrackIni(lines);
    }
  } else {
    recomp::Ini file(fs::path(folder) / "soundtrack.ini");
    file.load();
    ini = ReadSoundtrackIni(file.lines());
  }

  // Turns a name from soundtrack.ini into a path or address. In a content folder it is looked up
  // without regard to case, and a name not listed is passed on as written, so a full address works
  // too. Elsewhere a path starting at the root stays as it is and others are taken from the
  // folder.
  auto resolve = [&](const std::string& value) -> std::string {
    if (content) {
      const auto it = names.find(Lower(value));
      return it != names.end() ? it->second : value;
    }
    if (fs::path(value).has_root_directory()) return value;
    return (fs::path(folder) / value).string();
  };

  auto& top = ini[""];
  volume = top.count("volume") ? ClampVolume(std::atoi(top["volume"].c_str())) : 100;
  const std::string folderDisc = top.count("disc") && !top["disc"].empty() ? resolve(top["disc"]) : "";

  // Disc images: the folder's own disc first, then what lies up to two folder levels below it.
  std::vector<std::string> discs;
  if (!content) {
    std::vector<std::string> walked;
    fs::recursive_directory_iterator it(
        folder, fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
      const std::string ext = Lower(it->path().extension().string());
      if (ext == ".cue" || ext == ".chd") walked.push_back(it->path().string());
      std::error_code dirError;
      // Entries directly in the folder have depth 0, so a/b/x.cue at depth 2 is found and a/b/c is
      // not entered. As links are followed, this limit also ends a link that leads back to a
      // parent.
      if (it.depth() >= 2 && it->is_directory(dirError)) it.disable_recursion_pending();
    }
    // Directory order is unspecified, and the first disc to offer a song keeps it. Sorting makes
    // the choice the same on each start.
    std::sort(walked.begin(), walked.end());
    if (!folderDisc.empty()) discs.push_back(folderDisc);
    discs.insert(discs.end(), walked.begin(), walked.end());
  }

  discLines.clear();
  if (content)
    discLines.push_back("(disc images are not read from a folder chosen on Android: copy the music files there instead)");
  std::map<int, std::pair<std::string, int>> offered;  // game track -> (disc image, disc track)
  for (const std::string& path : discs) {
    DiscImage* image = Disc(path);
    std::string product, title;
    uint8_t header[2048];
    if (image && image->ReadUserData(150, header)) {
      product = TrimSpace(std::string(reinterpret_cast<char*>(header) + 32, 10));
      title = TrimSpace(std::string(reinterpret_cast<char*>(header) + 96, 112));
    }
    // A disc entry with a product number matches when the header's number begins with it; one
    // without is compared by its whole title. If several entries match, the last one counts.
    const nemrecomp::OtherDisc* match = nullptr;
    for (const auto& other : game.otherDiscs) {
      if (other.productNumber) {
        if (!product.empty() && product.rfind(other.productNumber, 0) == 0) match = &other;
      } else if (other.headerTitle && title == other.headerTitle) {
        match = &other;
      }
    }
    std::string line = FileNamePart(path);
    if (!image) {
      line += ": cannot be read as a disc image";
    } else if (match) {
      discNames.emplace(path, match->name);
      int added = 0;
      // emplace leaves a track alone that an earlier disc already offered, and such a track is not
      // counted in `added`.
      for (const auto& t : match->tracks)
        if (offered.emplace(int(t.gameTrack), std::make_pair(path, int(t.discTrack))).second) ++added;
      line += std::string(": ") + match->name + ", ";
      line += added ? std::to_string(added) + (added == 1 ? " song" : " songs")
                    : "nothing more (its songs come from a disc above)";
    } else {
      line += ": not a disc this game knows the music of";
      if (!product.empty()) line += " (" + product + ")";
      line += "; soundtrack.ini can still take its tracks by number";
    }
    discLines.push_back(line);
  }

  for (int n = 1; n <= 99; ++n) {
    Song song;
    std::vector<std::string> tried;
    for (const auto& row : game.music)
      if (row.track == n) tried.push_back(Lower(row.key));
    // For track 7 these are "7", "07", "track7" and "track07", tried after the game's own keys.
    // The ini section and the sound file are searched separately, so they may use different names
    // from the list.
    for (const char* prefix : {"", "0", "track", "track0"}) tried.push_back(prefix + std::to_string(n));
    const std::map<std::string, std::string>* section = nullptr;
    for (const auto& name : tried)
      if (!section && ini.count(name)) section = &ini.at(name);
    for (const auto& name : tried) {
      const auto it = soundFiles.find(name);
      if (it != soundFiles.end()) {
        song.file = it->second;
        break;
      }
    }
    if (section) {
      auto value = [&](const char* key) -> const std::string* {
        const auto it = section->find(key);
        return it == section->end() ? nullptr : &it->second;
      };
      if (const std::string* v = value("file")) song.file = resolve(*v);
      if (const std::string* v = value("track")) {
        song.discTrack = std::atoi(v->c_str());
        const std::string* d = value("disc");
        // A section without its own disc uses the one named above the first section header. If
        // there is none either, the disc stays empty and the song counts as a file song.
        song.disc = d ? resolve(*d) : folderDisc;
      }
      if (const std::string* v = value("volume")) song.volume = ClampVolume(std::atoi(v->c_str()));
      if (const std::string* v = value("loop")) {
        const std::string l = Lower(*v);
        if (l == "no" || l == "off" || l == "once") {
          song.loop = 1;
        } else if (l == "on" || l == "yes") {
          song.loop = 0;
        } else if (const size_t dash = l.find('-'); dash != std::string::npos) {
          // A range such as "0:10-1:30.5" becomes 10 to 90.5 seconds and turns looping on.
          song.loop = 0;
          song.loopStart = ParseSeconds(TrimSpace(l.substr(0, dash)));
          song.loopEnd = ParseSeconds(TrimSpace(l.substr(dash + 1)));
          // Written as a negated "less than" so that a NaN is caught along with empty and reversed
          // ranges. Looping stays on, then with the file's own loop points or the whole song.
          if (!(song.loopStart < song.loopEnd)) song.loopStart = song.loopEnd = -1;
        }
      }
    }
    // Discs recognised by the game fill in only where the player gave neither a file nor a disc
    // track.
    if (song.file.empty() && song.discTrack == 0) {
      const auto it = offered.find(n);
      if (it != offered.end()) {
        song.disc = it->second.first;
        song.discTrack = it->second.second;
      }
    }
    // With both a file and a disc track set, the disc track wins. Load tests the same condition
    // and must stay in step with this.
    const bool discSong = !song.disc.empty() && song.discTrack > 0;
    if (discSong) {
      DiscImage* image = Disc(song.disc);
      if (!image) continue;
      const bool hasTrack = std::any_of(image->tracks.begin(), image->tracks.end(), [&](const DiscImage::Track& t) {
        return t.number == song.discTrack && t.audio;
      });
      if (!hasTrack) {
        std::fprintf(stderr, "soundtrack: %s has no audio track %d\n", song.disc.c_str(), song.discTrack);
        continue;
      }
    } else if (song.file.empty()) {
      continue;
    } else if (!IsContent(song.file) && !fs::is_regular_file(song.file, ec)) {
      continue;
    }
    // The table grows only as far as needed, with -1 in the gaps: if track 5 is the first to get a
    // song, it has six entries and the last is 0. Readers must check the size first.
    if (int(trackSongs.size()) <= n) trackSongs.resize(size_t(n) + 1, -1);
    trackSongs[size_t(n)] = int32_t(songs.size());
    songs.push_back(song);
  }

  if (!game.music.empty()) {
    const fs::path out = content ? fs::path("songs.txt") : fs::path(folder) / "songs.txt";
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << Status();
  }
  return int(songs.size());
}

std::string Soundtrack::Status() const {
  const nemrecomp::Game& game = *nemrecomp::TheGame();
  // Three quarters into the list, always a valid index when it is not empty: 8 pieces give index
  // 6, a single one gives 0.
  const std::string example = game.music.empty() ? "selector" : game.music[game.music.size() * 3 / 4].key;
  std::string s =
      "The music of this game, and what plays for each piece of it while the Custom soundtrack feature is on.\n"
      "(Written each time the game starts: change this folder, then start the game again to see it here.)\n\n"
      "To give a song your own music, put a file here named as its first column below, with .ogg, .flac, .mp3\n"
      "or .wav: for instance " + example + ".flac.\n";
  if (!game.otherDiscs.empty()) {
    s += "\nTo take music from another game's disc, put its disc image here: its .chd, or the .cue file with its "
         ".bin files, or\nthe folder they are in. The game knows these discs' music:\n";
    // Several entries may share one name; each name is printed once, with the description of its
    // first entry.
    std::set<std::string> listed;
    for (const auto& d : game.otherDiscs) {
      if (!listed.insert(d.name).second) continue;
      s += std::string("  ") + d.name;
      if (d.description && *d.description) s += std::string(": ") + d.description;
      s += "\n";
    }
    s += "A file of your own for a song goes before a disc's.\n";
  }
  s += "\nsoundtrack.ini in this folder can say more: another name for a song's file, its loop, its volume, or any\n"
       "disc's track by number.\n\n";
  s += "Discs found here:\n";
  if (discLines.empty()) s += "  (none)\n";
  for (const auto& l : discLines) s += "  " + l + "\n";
  s += "\n";
  char line[512];
  std::snprintf(line, sizeof line, "%-16s %5s  %-34s %s\n", "song", "track", "what it is", "plays");
  s += line;
  for (const auto& row : game.music) {
    std::string plays = "the game's own";
    if (row.track >= 0 && size_t(row.track) < trackSongs.size() && trackSongs[size_t(row.track)] >= 0) {
      const Song& song = songs[size_t(trackSongs[size_t(row.track)])];
      if (!song.disc.empty() && song.discTrack > 0) {
        const auto it = discNames.find(song.disc);
        plays = (it != discNames.end() ? it->second : FileNamePart(song.disc)) + ", track " +
                std::to_string(song.discTrack);
      } else {
        const auto it = displayNames.find(song.file);
        plays = it != displayNames.end() ? it->second : FileNamePart(song.file);
      }
    }
    // snprintf cuts a row that is longer than the buffer, so a very long file name is shortened,
    // possibly along with its line break.
    std::snprintf(line, sizeof line, "%-16s %5d  %-34s %s\n", row.key, row.track, row.description, plays.c_str());
    s += line;
  }
  return s;
}

std::string Soundtrack::SongList() {
  std::string s =
      "# The music a custom soundtrack can replace: name a file in this folder as the first column (or the\n"
      "# track's number, the second), with .ogg, .flac, .mp3 or .wav; or name it in soundtrack.ini.\n";
  char line[256];
  for (const auto& row : nemrecomp::TheGame()->music) {
    std::snprintf(line, sizeof line, "%-18s %3d  %s\n", row.key, row.track, row.description);
    s += line;
  }
  return s;
}

// Both functions hold `this` and look at its state when called, so switching `on` or opening
// another folder takes effect without a new Replacement.
nemrecomp::music::Replacement Soundtrack::AsReplacement() {
  nemrecomp::music::Replacement r;
  r.has = [this](int track) { return Has(track); };
  r.sample = [this](int track, uint64_t index, bool repeat, int16_t& left, int16_t& right) {
    return Sample(track, index, repeat, left, right);
  };
  return r;
}

bool Soundtrack::Has(int track) const {
  return on && track >= 0 && size_t(track) < trackSongs.size() && trackSongs[size_t(track)] >= 0;
}

// A song that cannot play is taken off its tracks, so that the game's own music plays for them.
void Soundtrack::Forget(int index) {
  for (int32_t& t : trackSongs)
    if (t == index) t = -1;
}

// Returns the song's samples, loading them on first use, never null. A song that failed has length
// 0, which callers must check. The pointer holds until the song is pushed out by later loads or
// Close runs.
Soundtrack::Samples* Soundtrack::Load(int index) {
  if (const auto it = loaded.find(index); it != loaded.end()) {
    // `recent` has the same indexes as `loaded`, newest first, so it is not empty here. Sample
    // comes through for every frame, and usually finds its song already in front.
    if (recent.front() != index) {
      recent.remove(index);
      recent.push_front(index);
    }
    return it->second.get();
  }
  const Song& song = songs[size_t(index)];
  auto s = std::make_shared<Samples>();
  // Both are percentages: 50 for the folder and 200 for the song give 100, which Sample plays
  // unscaled.
  s->volume = volume * song.volume / 100;
  if (!song.disc.empty() && song.discTrack > 0) {
    const auto img = images.find(song.disc);
    if (img != images.end() && img->second) {
      for (const auto& t : img->second->tracks) {
        if (t.number == song.discTrack && t.audio) {
          s->disc = img->second.get();
          s->track = &t;
          // The track's last sector is included, and each sector holds 588 stereo frames: 75
          // sectors make 44,100 frames, one second. If the track is not found the length stays 0.
          s->length = uint64_t(t.last - t.start + 1) * 588;
          break;
        }
      }
    }
    s->ready = s->length.load();
    s->done = true;
  } else {
    std::string why;
    std::unique_ptr<Decoder> d = OpenDecoder(song.file, &why);
    // A file without frames is refused here, since the length below is computed from frames - 1.
    if (!d || d->frames == 0) {
      if (d) why = "is not a sound file this reads (Ogg Vorbis, FLAC, MP3, WAV)";
      std::fprintf(stderr, "soundtrack: %s %s; the game's own music plays\n", song.file.c_str(), why.c_str());
      s->done = true;
      Forget(index);
    } else {
      const double ratio = d->rate / kOutputRate;
      // Counts the output positions that fall on or before the last source frame: 96,000 frames at
      // 48,000 Hz give floor(95999 * 0.91875) + 1 = 88,200, two seconds.
      const uint64_t length = uint64_t(std::floor(double(d->frames - 1) / ratio)) + 1;
      s->length = length;
      if (song.loopStart >= 0) {
        s->loopStart = uint64_t(song.loopStart * kOutputRate);
        s->loopEnd = uint64_t(song.loopEnd * kOutputRate);
      } else if (d->loopStart >= 0) {
        // The file's loop points count its own frames and are converted to output frames: at
        // 22,050 Hz the ratio is 0.5, so frame 1000 becomes 2000. Points from soundtrack.ini go
        // before these.
        s->loopStart = uint64_t(double(d->loopStart) / ratio);
        s->loopEnd = d->loopEnd > d->loopStart ? uint64_t(double(d->loopEnd) / ratio) : 0;
      }
      s->pcm.assign(size_t(length) * 2, 0);
      auto* job = new DecodeJob{s.get(), std::move(d)};
      // pcm, volume and loop points are all set before this, as the thread may start writing at
      // once.
      if (startThread(&s->thread, DecodeThread, job) != 0) {
        delete job;
        std::fprintf(stderr, "soundtrack: cannot start decoding %s; the game's own music plays\n", song.file.c_str());
        s->length = 0;
        s->done = true;
        Forget(index);
      } else {
        s->threadStarted = true;
      }
    }
  }
  Samples* result = s.get();
  loaded[index] = std::move(s);
  recent.push_front(index);
  // The song just loaded is in front and so is never the one removed. With 3, 2, 1 in the list,
  // loading 4 removes 1, and if it is still decoding its thread is stopped and joined here.
  while (recent.size() > kLoadedSongs) {
    loaded.erase(recent.back());
    recent.pop_back();
  }
  return result;
}

// Resamples by linear interpolation. `pending` holds source frames from number `base` on, and each
// output frame i mixes the two around i * ratio. At 22,050 Hz, i = 3 lies at 1.5, halfway between
// frames 1 and 2.
void Soundtrack::DecodeSong(Samples* s, std::unique_ptr<Decoder> decoder) {
  const uint32_t channels = decoder->channels;
  const double ratio = decoder->rate / kOutputRate;
  const uint64_t length = s->length.load();
  std::vector<float> chunk(size_t(kChunkFrames) * channels), pending;
  uint64_t base = 0;
  bool eof = false;
  uint64_t i = 0;
  while (i < length && !s->stop.load(std::memory_order_relaxed)) {
    // Computed from i each time, not added up, so rounding errors do not build up over a long
    // song.
    const double pos = double(i) * ratio;
    const uint64_t k = uint64_t(pos);
    uint64_t have = pending.size() / channels;
    // Interpolation needs frames k and k + 1, so chunks are read until both are there or the file
    // ends.
    while (!eof && base + have <= k + 1) {
      // Used frames are dropped in large pieces, because erasing at the front moves all that
      // remain. Frame k itself is kept if it has been read.
      if (base + 8192 < k) {
        const uint64_t drop = std::min(have, k - base);
        pending.erase(pending.begin(), pending.begin() + long(drop * channels));
        base += drop;
        have -= drop;
      }
      const uint64_t n = decoder->Read(chunk.data(), kChunkFrames);
      if (n == 0) {
        eof = true;
        break;
      }
      pending.insert(pending.end(), chunk.begin(), chunk.begin() + long(n * channels));
      have += n;
    }
    // The file held less than its header promised; what was decoded so far becomes the song.
    if (k >= base + have) break;
    const float* a = &pending[size_t((k - base) * channels)];
    // The last source frame has no successor and is paired with itself.
    const float* b = k + 1 < base + have ? a + channels : a;
    // Mono goes to both sides; of more than two channels only the first two are heard.
    const uint32_t right = channels >= 2 ? 1 : 0;
    const float frac = float(pos - double(k));
    s->pcm[size_t(i) * 2] = Clamp16(((b[0] - a[0]) * frac + a[0]) * 32767.0f);
    s->pcm[size_t(i) * 2 + 1] = Clamp16(((b[right] - a[right]) * frac + a[right]) * 32767.0f);
    ++i;
    // Release pairs with the acquire in Sample: whoever sees this count also sees the samples
    // below it.
    if (i % kPublishEvery == 0) s->ready.store(i, std::memory_order_release);
  }
  // The order matters: length and `ready` are final before `done` is set, so a reader that sees
  // `done` gets the true end.
  if (i < length) s->length.store(i);
  s->ready.store(i, std::memory_order_release);
  s->done.store(true, std::memory_order_release);
}

// Gives the stereo pair at `index`, counted in output frames from the song's start and growing on
// through the loops. On false, left and right are untouched. It may block while a file song is
// still being decoded up to that point.
bool Soundtrack::Sample(int track, uint64_t index, bool repeat, int16_t& left, int16_t& right) {
  if (!Has(track)) return false;
  const int32_t songIndex = trackSongs[size_t(track)];
  Samples* s = Load(songIndex);
  const uint64_t length = s->length.load();
  if (length == 0) return false;
  const Song& song = songs[size_t(songIndex)];
  // The song's own setting goes before the game's: -1 follows `repeat`, 0 loops, 1 plays once.
  const bool looping = song.loop < 0 ? repeat : song.loop == 0;
  if (looping) {
    const uint64_t end = s->loopEnd != 0 && s->loopEnd < length ? s->loopEnd : length;
    if (index >= end) {
      const uint64_t start = s->loopStart < end ? s->loopStart : 0;
      // With a loop from 40 to 100, index 100 gives 40 and index 170 gives 40 + 130 % 60 = 50.
      // `start` is below `end` in either case, so the divisor is never 0.
      index = start + (index - start) % (end - start);
    }
  } else if (index >= length) {
    return false;
  }
  int16_t l = 0, r = 0;
  if (s->disc) {
    const uint64_t sector = index / 588;
    // Playback asks for frames in a row, so one read serves 588 calls. The initial value matches
    // no sector, which forces the first read.
    if (sector != s->cachedSector) {
      if (!s->disc->ReadRaw(*s->track, uint32_t(sector), s->sector)) return false;
      s->cachedSector = sector;
    }
    // Four bytes a frame, left then right, low byte first: index 1000 is frame 412 of sector 1, at
    // byte 1648.
    const uint8_t* p = s->sector + (index % 588) * 4;
    l = int16_t(p[0] | p[1] << 8);
    r = int16_t(p[2] | p[3] << 8);
  } else {
    while (s->ready.load(std::memory_order_acquire) <= index && !s->done.load(std::memory_order_acquire)) sched_yield();
    // The wait also ends on `done`, when the song may have stopped short of `index`, so `ready` is
    // read once more before pcm is touched.
    if (index >= s->ready.load(std::memory_order_acquire)) return false;
    l = s->pcm[size_t(index) * 2];
    r = s->pcm[size_t(index) * 2 + 1];
  }
  // At 100 percent the samples pass through unchanged; louder settings clip at full scale.
  if (s->volume != 100) {
    const float f = float(s->volume) / 100.0f;
    l = Clamp16(float(l) * f);
    r = Clamp16(float(r) * f);
  }
  left = l;
  right = r;
  return true;
}

}  // namespace port
