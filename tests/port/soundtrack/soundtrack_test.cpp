// The replacement soundtrack: songs.txt and the song list against golden copies, the naming and
// soundtrack.ini rules, other discs, and loading, resampling, looping, volumes and the cache of
// three songs on sound files made by Debian's encoders.
#include "port/soundtrack/soundtrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "console/game_side/game_definition.h"
#include "shared/disc/disc_files.h"
#include "tests/port/soundtrack/sound_fixtures.h"

using disctest::Built;
using disctest::Load;
using disctest::SaveText;
using port::Soundtrack;

namespace {

// Runs port::Soundtrack from folder to sample: Open matches files, ini sections and disc images to
// game tracks, Sample decodes a track's song on demand and returns one stereo frame, and Status
// and songs.txt report the outcome. SoundtrackTest puts a made-up music table and disc list into
// the process-wide game object and restores the old ones afterwards, so tests that open a
// soundtrack need that fixture. SoundtrackMixing builds on it with encoded sounds and a helper
// that makes one folder per soundtrack. Expected samples are recomputed from the source WAV or the
// disc's BIN.
std::string Golden(const char* name) {
  const auto bytes = Load(std::string(KESTRUNE_SOURCE_DIR) + "/tests/port/soundtrack/golden/" + name);
  return std::string(bytes.begin(), bytes.end());
}

// Returns the bytes unchanged, so comparisons with the golden copies also notice differences in
// line ends.
std::string Text(const std::filesystem::path& p) {
  const auto bytes = Load(p);
  return std::string(bytes.begin(), bytes.end());
}

// The game's music table and other discs as its registration gives them.
class SoundtrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& g = *nemrecomp::TheGame();
    // Saved before anything is overwritten, since the game object outlives the test and others in
    // the process use it.
    savedMusic_ = g.music;
    savedDiscs_ = g.otherDiscs;
    g.music = {{2, "you_win_1", "Winner's fanfare 1"}, {3, "you_win_2", "Winner's fanfare 2"},
               {4, "you_win_3", "Winner's fanfare 3"}, {5, "you_win_4", "Winner's fanfare 4"},
               {6, "you_lose", "Loser's tune"},        {7, "continue", "Continue"},
               {8, "selector", "Character select"}};
    // Static storage keeps the strings alive after SetUp returns, because the rows below are built
    // from their c_str pointers. Clearing them matters as SetUp runs again for each test.
    static std::vector<std::string> keys, descriptions;
    keys.clear();
    descriptions.clear();
    for (int n = 9; n <= 42; ++n) {
      char k[16];
      std::snprintf(k, sizeof k, "guest_%02d", n);
      // Two digits, so track 9 has the key guest_09.
      keys.push_back(k);
      descriptions.push_back("Guest song " + std::to_string(n));
    }
    // A second loop, after both vectors are complete: growing a vector moves its strings and could
    // invalidate pointers taken earlier.
    for (int n = 9; n <= 42; ++n) g.music.push_back({n, keys[size_t(n - 9)].c_str(), descriptions[size_t(n - 9)].c_str()});
    const char* amber = "Guest Game Amber's stage music at full length";
    // Each disc is known by a product number or by a title, with null for the one not used. The
    // pairs are game track, then disc track: {11, 9} plays the disc's track 9 for the game's track
    // 11.
    g.otherDiscs = {
        {"QX-40327", nullptr, "Guest Game Amber (USA, Europe)", amber, {{11, 7}, {12, 8}, {13, 9}}},
        {"HN-5308", nullptr, "Guest Game Amber (Japan)", amber, {{11, 9}, {12, 10}, {13, 11}}},
        {nullptr, "GUEST GAME CAROL", "Guest Game Carol",
         "the arcade music of Guest Game Carol's stages at full length", {{23, 28}, {24, 21}}},
    };
  }
  void TearDown() override {
    nemrecomp::TheGame()->music = savedMusic_;
    nemrecomp::TheGame()->otherDiscs = savedDiscs_;
  }
  // Copies the test disc's CUE/BIN into `dir`/`sub`, with the disc header's product number or
  // title patched when asked.
  static void CopyTestDisc(const std::filesystem::path& dir, const std::string& product = "",
                           const std::string& title = "") {
    std::filesystem::create_directories(dir);
    // A raw sector has 16 bytes of sync and address before its data, hence the 16 in the offsets
    // below. The product number lies at 32 in the disc header and the title at 96.
    auto track1 = Load(Built("testdisc (Track 1).bin"));
    if (!product.empty()) {
      // Blanks the whole field first, so a shorter value leaves no tail of the old one: "HN-5308"
      // is followed by three spaces. The copy has no length check, so callers must stay within 10
      // characters here and 112 for the title.
      std::memset(&track1[16 + 32], ' ', 10);
      std::memcpy(&track1[16 + 32], product.data(), product.size());
    }
    if (!title.empty()) {
      std::memset(&track1[16 + 96], ' ', 112);
      std::memcpy(&track1[16 + 96], title.data(), title.size());
    }
    // The file names stay as they were because the CUE sheet is copied unchanged.
    disctest::Save(dir / "testdisc (Track 1).bin", track1);
    std::filesystem::copy_file(Built("testdisc (Track 2).bin"), dir / "testdisc (Track 2).bin");
    std::filesystem::copy_file(Built("testdisc.cue"), dir / "testdisc.cue");
  }
  std::vector<nemrecomp::MusicRow> savedMusic_;
  std::vector<nemrecomp::OtherDisc> savedDiscs_;
};

TEST_F(SoundtrackTest, SongListMatchesTheGoldenCopy) { EXPECT_EQ(Soundtrack::SongList(), Golden("song_list.txt")); }

TEST_F(SoundtrackTest, SongsTxtMatchesTheGoldenCopy) {
  disctest::Scratch dir("songs-txt");
  // One letter is enough content: Open goes by file names and does not decode sound files.
  SaveText(dir / "SELECTOR.OGG", "x");
  SaveText(dir / "8.ogg", "x");
  SaveText(dir / "my song #1.flac", "x");
  SaveText(dir / "notes.txt", "x");
  CopyTestDisc(dir / "discs");
  // Sections name a track by key or by number. Both kinds appear here, as does a file name with "
  // #" in it, which must not be cut as a comment.
  SaveText(dir / "soundtrack.ini", "volume = 150\n[guest_09]\nfile = my song #1.flac\n[track10]\ntrack = 2\n"
                                   "disc = discs/testdisc.cue\n");
  Soundtrack st;
  // Three songs from four claims: SELECTOR.OGG and 8.ogg compete for track 8, and the ini adds
  // tracks 9 and 10. notes.txt is no sound file.
  EXPECT_EQ(st.Open(dir.dir().string()), 3);
  EXPECT_EQ(st.volume, 150);
  EXPECT_EQ(Text(dir / "songs.txt"), Golden("songs.txt"));
  EXPECT_EQ(st.Status(), Golden("songs.txt"));
}

TEST_F(SoundtrackTest, FileNamesChooseTheirTracks) {
  struct Case {
    std::vector<const char*> files;
    int track;
    const char* plays;  // file name, or null for no song
  };
  // The track's key beats its number. The rows for track 7 drop the winner one at a time, which
  // fixes the full order: plain number, padded number, "track" with number, "track" with padded
  // number. Case and extra zeros do not matter. The last row has numbers outside 1 to 99 and an
  // extension that is not taken.
  const Case cases[] = {
      {{"8.ogg", "SELECTOR.OGG"}, 8, "SELECTOR.OGG"},
      {{"track07.mp3", "track7.wav", "07.flac", "7.oga"}, 7, "7.oga"},
      {{"track07.mp3", "track7.wav", "07.flac"}, 7, "07.flac"},
      {{"track07.mp3", "track7.wav"}, 7, "track7.wav"},
      {{"track07.mp3"}, 7, "track07.mp3"},
      {{"012.Flac"}, 12, "012.Flac"},
      {{"0.ogg", "100.ogg", "song.aac"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    disctest::Scratch dir("names");
    for (const char* f : c.files) SaveText(dir / f, "x");
    Soundtrack st;
    // Has answers false for every track while the soundtrack is off, so it must be on before the
    // checks.
    st.on = true;
    st.Open(dir.dir().string());
    SCOPED_TRACE(c.files.front());
    if (!c.plays) {
      EXPECT_TRUE(st.songs.empty());
      EXPECT_FALSE(st.Has(0));
      EXPECT_FALSE(st.Has(100));
      continue;
    }
    ASSERT_TRUE(st.Has(c.track));
    // trackSongs maps a track number to an index in songs, which the Has check above has shown to
    // be present.
    EXPECT_EQ(std::filesystem::path(st.songs[size_t(st.trackSongs[size_t(c.track)])].file).filename(), c.plays);
  }
}

TEST_F(SoundtrackTest, IniRules) {
  // A semicolon after a space starts a comment, while one inside a word and any # after text
  // belong to the value. Section and key names are trimmed and lowercased, and a repeated key
  // keeps its last value. "[]" returns to the unnamed top section, where "late" lands without its
  // carriage return.
  const auto ini = port::ReadSoundtrackIni({"volume = 90 ; quiet", "disc=folder # disc.chd", "[  TRACK5  ]",
                                            "file = a#b;c.ogg", "loop = 1:30 - 0:45", "volume=500", "Volume = 20",
                                            "[broken", "# comment", "; comment", "no equals", "[]", "late=1\r"});
  EXPECT_EQ(ini.at("").at("volume"), "90");
  EXPECT_EQ(ini.at("").at("disc"), "folder # disc.chd");
  EXPECT_EQ(ini.at("").at("late"), "1");
  EXPECT_EQ(ini.at("track5").at("file"), "a#b;c.ogg");
  EXPECT_EQ(ini.at("track5").at("volume"), "20");
  EXPECT_EQ(ini.at("track5").count("no equals"), 0u);
  EXPECT_DOUBLE_EQ(port::ParseSeconds("83.5"), 83.5);
  EXPECT_DOUBLE_EQ(port::ParseSeconds("1:23.5"), 83.5);
  EXPECT_DOUBLE_EQ(port::ParseSeconds("0:01:23.5"), 83.5);
  // A part that is not a number counts as 0: 0 minutes and 10 seconds.
  EXPECT_DOUBLE_EQ(port::ParseSeconds("x:10"), 10);

  struct Case {
    const char* ini;
    int track;
    int32_t loop, volume;
    double loopStart, loopEnd;
  };
  // loop is 0 for looping, 1 for once and -1 for following the game's repeat flag, which is also
  // what the unknown value "1" leaves. A range that ends before it starts loops the whole song.
  // Volume is held within 0 and 400, and text reads as 0. A section named by key beats one named
  // by number wherever it stands, here 70 over 80. The top-level volume is not part of a song's
  // own value.
  const Case cases[] = {
      {"[track5]\nloop = 1:30 - 0:45\n", 5, 0, 100, -1, -1},
      {"[track5]\nloop = 0:10-1:00.5\n", 5, 0, 100, 10, 60.5},
      {"[track5]\nloop = ONCE\n", 5, 1, 100, -1, -1},
      {"[track5]\nloop = Yes\n", 5, 0, 100, -1, -1},
      {"[track5]\nloop = 1\n", 5, -1, 100, -1, -1},
      {"[track5]\nvolume = 500\n", 5, -1, 400, -1, -1},
      {"[track5]\nvolume = -20\n", 5, -1, 0, -1, -1},
      {"[track5]\nvolume = loud\n", 5, -1, 0, -1, -1},
      {"[ You_Win_4 ]\nvolume = 70\n[track5]\nvolume = 80\n", 5, -1, 70, -1, -1},
      {"volume = 30\n[track5]\n", 5, -1, 100, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    disctest::Scratch dir("ini");
    SaveText(dir / "5.ogg", "x");
    SaveText(dir / "soundtrack.ini", c.ini);
    Soundtrack st;
    st.Open(dir.dir().string());
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(st.songs.size(), 1u);
    const Soundtrack::Song& s = st.songs[0];
    EXPECT_EQ(s.loop, c.loop);
    EXPECT_EQ(s.volume, c.volume);
    EXPECT_DOUBLE_EQ(s.loopStart, c.loopStart);
    EXPECT_DOUBLE_EQ(s.loopEnd, c.loopEnd);
  }
}

TEST_F(SoundtrackTest, DiscSongs) {
  disctest::Scratch dir("discs");
  // The top-level disc line names this image and the folder walk meets it again, which is why
  // discLines has it twice, the second time with nothing more to give.
  CopyTestDisc(dir / "amber", "HN-5308");
  CopyTestDisc(dir / "a" / "b" / "c", "HN-5308");  // three levels down: not walked
  CopyTestDisc(dir / "other", "T-12345");
  disctest::Save(dir / "broken.chd", {1, 2, 3});
  SaveText(dir / "11.ogg", "x");
  // Track 20 names no disc and so takes the top-level one, while 21 brings its own. Track 22 asks
  // for a track the disc lacks, and track 30 for track 0.
  SaveText(dir / "soundtrack.ini",
           "disc = amber/testdisc.cue\n[track20]\ntrack = 2\n[track21]\ntrack=2\ndisc = other/testdisc.cue\n"
           "[track22]\ntrack = 9\n[track30]\ntrack = 0\ndisc = other/testdisc.cue\n");
  SaveText(dir / "30.wav", "x");
  ::testing::internal::CaptureStderr();
  Soundtrack st;
  st.on = true;
  st.Open(dir.dir().string());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("soundtrack: cannot read the disc image " + (dir / "broken.chd").string() + "\n"), std::string::npos);
  EXPECT_NE(err.find("has no audio track 9\n"), std::string::npos);
  // "3 songs" counts the rows of the recognised disc's table, not the tracks found: this image has
  // audio only as track 2.
  EXPECT_EQ(st.discLines, (std::vector<std::string>{
                              "testdisc.cue: Guest Game Amber (Japan), 3 songs",
                              "testdisc.cue: Guest Game Amber (Japan), nothing more (its songs come from a disc above)",
                              "broken.chd: cannot be read as a disc image",
                              "testdisc.cue: not a disc this game knows the music of (T-12345); soundtrack.ini can "
                              "still take its tracks by number",
                          }));
  // 11: the player's file goes before the recognised disc; 12 and 13: the disc lacks tracks 10 and 11.
  EXPECT_TRUE(st.Has(11));
  // An empty disc field marks a song that comes from a file.
  EXPECT_TRUE(st.songs[size_t(st.trackSongs[11])].disc.empty());
  EXPECT_FALSE(st.Has(12));
  EXPECT_FALSE(st.Has(22));
  ASSERT_TRUE(st.Has(20));  // the folder's disc
  ASSERT_TRUE(st.Has(21));
  ASSERT_TRUE(st.Has(30));  // track 0 makes no disc song: the file plays
  EXPECT_NE(st.songs[size_t(st.trackSongs[30])].file.find("30.wav"), std::string::npos);
  // A disc song plays the audio track's samples as the BIN holds them.
  const auto bin = Load(Built("testdisc (Track 2).bin"));
  // A sector holds 588 frames, so 587 and 588 lie on either side of a sector boundary.
  for (uint64_t i : {0ull, 1ull, 587ull, 588ull, 100000ull}) {
    int16_t l = 0, r = 0;
    ASSERT_TRUE(st.Sample(21, i, false, l, r));
    // The BIN starts with 150 sectors of pregap that are not part of the song, and a frame takes 4
    // bytes: frame 0 is at 150 * 588 * 4 = 352,800.
    const size_t at = (150 * 588 + i) * 4;
    EXPECT_EQ(l, int16_t(bin[at] | bin[at + 1] << 8));
    EXPECT_EQ(r, int16_t(bin[at + 2] | bin[at + 3] << 8));
  }
  int16_t l, r;
  // 750 sectors of 588 frames are 441,000 frames, so this is the first one past the end. It exists
  // only when the song repeats.
  EXPECT_FALSE(st.Sample(21, 750 * 588, false, l, r));
  EXPECT_TRUE(st.Sample(21, 750 * 588, true, l, r));
  // Switching off takes effect at once, without opening the folder again, and the songs stay
  // listed.
  st.on = false;
  EXPECT_FALSE(st.Has(21));
  EXPECT_FALSE(st.Sample(21, 0, false, l, r));
}

TEST_F(SoundtrackTest, RecognisedByTitle) {
  disctest::Scratch dir("title");
  // The product number is left alone, so only the title can identify this disc.
  CopyTestDisc(dir / "carol", "", "GUEST GAME CAROL");
  Soundtrack st;
  ::testing::internal::CaptureStderr();
  st.Open(dir.dir().string());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("testdisc.cue has no audio track 28\n"), std::string::npos);
  ASSERT_EQ(st.discLines.size(), 1u);
  // The line counts two table rows even though neither track is on the disc and no song results.
  EXPECT_EQ(st.discLines[0], "testdisc.cue: Guest Game Carol, 2 songs");
  EXPECT_TRUE(st.songs.empty());  // tracks 28 and 21 are not on the test disc
}

// A folder of a platform's document tree: nothing of it can be listed here, so no songs, the line
// about disc images, and songs.txt in the working folder.
TEST_F(SoundtrackTest, ContentFolderFindsNothing) {
  disctest::Scratch dir("content");
  const auto cwd = std::filesystem::current_path();
  // songs.txt goes to the working folder in this case, so the test moves into its scratch folder
  // first. It moves back before the checks, since the working folder belongs to the whole process.
  std::filesystem::current_path(dir.dir());
  Soundtrack st;
  const int n = st.Open("content://com.example/tree/music");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(st.discLines, (std::vector<std::string>{"(disc images are not read from a folder chosen on Android: copy "
                                                    "the music files there instead)"}));
  EXPECT_EQ(Text(dir / "songs.txt"), st.Status());
}

// Loading and mixing on sound files that sox and the encoders wrote.
class SoundtrackMixing : public SoundtrackTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = new disctest::Scratch("mixing");
    auto p = [](const char* n) { return (*dir_ / n).string(); };
    // Half volume leaves headroom for the 150 % test while 300 % can still clip. 25 seconds hold
    // both the 10 to 20 second loop and the frames the swapping test asks for. src48.wav is one
    // second of silence, as only its length and loop tags matter.
    ok_ = soundtest::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", p("src44.wav"), "synth", "25", "sine", "440",
                          "sine", "660", "vol", "0.5"}) &&
          soundtest::Run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", p("src48.wav"), "trim", "0", "48000s"}) &&
          soundtest::Run({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", p("src22.wav"), "synth", "1", "sine", "300"}) &&
          soundtest::Run({"flac", "-s", "-f", "-o", p("44.flac"), p("src44.wav")}) &&
          soundtest::Run({"flac", "-s", "-f", "-o", p("48.flac"), p("src48.wav")}) &&
          soundtest::Run({"flac", "-s", "-f", "-o", p("22.flac"), p("src22.wav")}) &&
          soundtest::Run({"flac", "-s", "-f", "--tag=LOOPSTART=24000", "--tag=LOOPEND=36000", "-o", p("loop48.flac"),
                          p("src48.wav")}) &&
          soundtest::Run({"oggenc", "-Q", "-o", p("22.ogg"), p("src22.wav")}) &&
          soundtest::Run({"lame", "--quiet", "-b", "128", p("src22.wav"), p("22.mp3")});
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    // Comes before the check on the encoders: gtest calls TearDown even after a failed SetUp, and
    // it would otherwise write empty lists into the game object.
    SoundtrackTest::SetUp();
    ASSERT_TRUE(ok_) << "an encoder failed";
  }
  // A soundtrack of one folder that holds the given files as tracks 2, 3, ... and `ini`.
  std::unique_ptr<Soundtrack> Folder(const std::vector<const char*>& files, const std::string& ini = "") {
    // The new folder is made before the old one is destroyed by the assignment, so each needs its
    // own number in the name. After a second call, the files of an earlier soundtrack are gone.
    folder_ = std::make_unique<disctest::Scratch>("mix-folder" + std::to_string(++count_));
    int track = 2;
    for (const char* f : files) {
      const std::filesystem::path src = *dir_ / f;
      // Renames the source to its track number and keeps the extension: the first file given, such
      // as 44.flac, becomes 2.flac.
      std::filesystem::copy_file(src, *folder_ / (std::to_string(track++) + src.extension().string()));
    }
    SaveText(*folder_ / "soundtrack.ini", ini);
    auto st = std::make_unique<Soundtrack>();
    st->on = true;
    st->Open(folder_->dir().string());
    return st;
  }
  static std::vector<int16_t> Source(const char* wav) { return soundtest::WavSamples(*dir_ / wav); }

  static disctest::Scratch* dir_;
  static bool ok_;
  // A member, so the files outlast the test's local Soundtrack, which may still read them while it
  // decodes.
  std::unique_ptr<disctest::Scratch> folder_;
  int count_ = 0;
};
disctest::Scratch* SoundtrackMixing::dir_ = nullptr;
bool SoundtrackMixing::ok_ = false;

TEST_F(SoundtrackMixing, LengthsAndResampling) {
  auto st = Folder({"44.flac", "48.flac", "22.flac"});
  const auto src44 = Source("src44.wav"), src22 = Source("src22.wav");
  // 44,100 Hz: the file's own samples (float, scaled by 32,767 and rounded).
  Soundtrack::Samples* s = st->Load(st->trackSongs[2]);
  // The length is atomic because a decode thread shares this object with the caller.
  EXPECT_EQ(s->length.load(), 25u * 44100);
  int16_t l = 0, r = 0;
  for (uint64_t i : {0ull, 1ull, 12345ull, 25ull * 44100 - 1}) {
    ASSERT_TRUE(st->Sample(2, i, false, l, r)) << i;
    // Dividing by 32,768 and multiplying by 32,767 shifts larger values by one: 20,000 becomes
    // 19,999.39 and rounds to 19,999. Comparing with the raw WAV sample would fail.
    EXPECT_EQ(l, int16_t(std::lroundf(float(src44[i * 2]) / 32768.0f * 32767.0f))) << i;
    EXPECT_EQ(r, int16_t(std::lroundf(float(src44[i * 2 + 1]) / 32768.0f * 32767.0f))) << i;
  }
  EXPECT_FALSE(st->Sample(2, 25 * 44100, false, l, r));
  EXPECT_EQ(st->Load(st->trackSongs[3])->length.load(), 44100u);
  // 22,050 Hz mono: every other output frame is the midpoint of two source frames; both sides equal.
  s = st->Load(st->trackSongs[4]);
  // 22,050 source frames have 22,049 gaps, and each gap adds one midpoint: 22,050 + 22,049 =
  // 44,099.
  EXPECT_EQ(s->length.load(), 44099u);
  for (uint64_t i : {100ull, 101ull, 44098ull}) {
    ASSERT_TRUE(st->Sample(4, i, false, l, r));
    const float a = float(src22[i / 2]) / 32768.0f;
    // Frame 101 lies between source frames 50 and 51. Frame 44,098 falls on the last source frame,
    // 22,049, which has no successor, so the value stands in for its own neighbour.
    const float b = i / 2 + 1 < src22.size() ? float(src22[i / 2 + 1]) / 32768.0f : a;
    EXPECT_EQ(l, int16_t(std::lroundf(((b - a) * (i % 2 ? 0.5f : 0.0f) + a) * 32767.0f))) << i;
    EXPECT_EQ(l, r);
  }
}

TEST_F(SoundtrackMixing, LoopsAndVolumes) {
  auto st = Folder({"44.flac", "44.flac", "loop48.flac", "44.flac"},
                   "volume = 150\n[track2]\nloop = 0:10 - 0:20\n[track3]\nloop = once\nvolume = 200\n"
                   "[track5]\nvolume = 0\n");
  const auto src = Source("src44.wav");
  // Gives the left side only, at full volume; scaled then applies the gain to the rounded value
  // and clamps. Doing both in one step could round differently from the expected samples.
  auto value = [&](uint64_t frame) { return int16_t(std::lroundf(float(src[frame * 2]) / 32768.0f * 32767.0f)); };
  auto scaled = [](int v, float f) { return int16_t(std::max(-32768L, std::min(32767L, std::lroundf(float(v) * f)))); };
  int16_t l = 0, r = 0;
  // 882,000 is the loop's end at 20 seconds and wraps to its start at 441,000, even though the
  // repeat flag is false. In the same way 900,000 - 441,000 gives 459,000.
  ASSERT_TRUE(st->Sample(2, 882000, false, l, r));
  EXPECT_EQ(l, scaled(value(441000), 1.5f));
  ASSERT_TRUE(st->Sample(2, 900000, false, l, r));
  EXPECT_EQ(l, scaled(value(459000), 1.5f));
  // Played once: no sample past the end, repeat or not; 150 % × 200 % = 300 %, clamped.
  EXPECT_FALSE(st->Sample(3, 25 * 44100, true, l, r));
  ASSERT_TRUE(st->Sample(3, 5000, false, l, r));
  EXPECT_EQ(l, scaled(value(5000), 3.0f));
  // A loaded song holds the product of both volumes in percent, unlike Song::volume, which has
  // only its own.
  EXPECT_EQ(st->Load(st->trackSongs[3])->volume, 300);
  // The file's own loop tags, at 48,000 Hz: 24,000 to 36,000 become 22,050 to 33,075, truncated
  // after a division in doubles; looping follows the game's repeat flag.
  Soundtrack::Samples* s = st->Load(st->trackSongs[4]);
  EXPECT_EQ(s->loopStart, 22049u);
  EXPECT_EQ(s->loopEnd, 33075u);
  // The song is 44,100 frames long after resampling, so this frame exists only by going back into
  // the tagged loop.
  EXPECT_FALSE(st->Sample(4, 44100, false, l, r));
  EXPECT_TRUE(st->Sample(4, 44100, true, l, r));
  // A silent song still counts as played: Sample returns true with zeros, so the game's own music
  // does not come in.
  ASSERT_TRUE(st->Sample(5, 300, false, l, r));
  EXPECT_EQ(l, 0);
}

TEST_F(SoundtrackMixing, ThreeSongsStayLoaded) {
  auto st = Folder({"22.flac", "22.ogg", "22.mp3", "22.flac"});
  int16_t l, r;
  std::vector<Soundtrack::Samples*> first;
  for (int t = 2; t <= 4; ++t) {
    ASSERT_TRUE(st->Sample(t, 1000, false, l, r)) << t;
    first.push_back(st->loaded.at(st->trackSongs[size_t(t)]).get());
  }
  // This call also makes track 2 the most recently used, which is why track 3 and not track 2 has
  // to go for the fourth song.
  EXPECT_EQ(st->Load(st->trackSongs[2]), first[0]);  // still loaded: not decoded again
  ASSERT_TRUE(st->Sample(5, 1000, false, l, r));      // a fourth: the one used longest ago goes (track 3)
  EXPECT_EQ(st->loaded.size(), 3u);
  EXPECT_EQ(st->loaded.count(st->trackSongs[3]), 0u);
  // Newest first: 5 was just loaded, 2 was touched before it, and 4 is the oldest left.
  EXPECT_EQ(st->recent, (std::list<int>{st->trackSongs[5], st->trackSongs[2], st->trackSongs[4]}));
  // A sample far ahead of the decode thread is waited for, not skipped.
  st->loaded.clear();
  // The map and the order list describe the same songs, so they are emptied together.
  st->recent.clear();
  ASSERT_TRUE(st->Sample(2, 44000, false, l, r));
  // ready counts decoded frames, so frame 44,000 needs at least 44,001.
  EXPECT_GE(st->loaded.begin()->second->ready.load(), 44001u);
}

// Songs swapped faster than their threads decode: every eviction stops and joins a thread that is
// still writing, while the main thread reads what the others published.
TEST_F(SoundtrackMixing, SwappingSongsWhileTheyDecode) {
  auto st = Folder({"44.flac", "44.flac", "44.flac", "44.flac", "44.flac"});
  int16_t l, r;
  int played = 0;
  // Five tracks in turn with room for three means the wanted song is the one dropped earlier, so
  // each call loads again. The highest frame is 399 * 997 = 397,803, well within the 1,102,500 of
  // a song, so all 400 calls must succeed.
  for (uint64_t i = 0; i < 400; ++i) played += st->Sample(2 + int(i % 5), i * 997, false, l, r);
  EXPECT_EQ(played, 400);
  EXPECT_EQ(st->loaded.size(), 3u);
}

TEST_F(SoundtrackMixing, UnplayableSongsGiveTheGamesOwnMusic) {
  // Has the Ogg signature but no complete page. Open accepts it by name, so Has is true until the
  // first Sample tries to decode it.
  disctest::Save(*dir_ / "bad.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0});
  auto st = Folder({"bad.ogg", "22.flac"});
  int16_t l, r;
  ASSERT_TRUE(st->Has(2));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(st->Sample(2, 0, false, l, r));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("soundtrack: "), std::string::npos);
  // The failed attempt is remembered, and the track is no longer offered.
  EXPECT_FALSE(st->Has(2));
  // A decode thread that cannot start: the song is missing, and nothing waits for it.
  auto failing = [](pthread_t*, void* (*)(void*), void*) { return 11; };
  // startThread is static and so shared by every Soundtrack. The real starter is put back below,
  // before the checks, so that no later test inherits this one.
  Soundtrack::startThread = failing;
  ::testing::internal::CaptureStderr();
  // A frame this far in would normally wait for the decode thread. Returning at all shows that the
  // wait is skipped when no thread runs.
  const bool played = st->Sample(3, 40000, false, l, r);
  ::testing::internal::GetCapturedStderr();
  Soundtrack::startThread = [](pthread_t* t, void* (*body)(void*), void* arg) { return pthread_create(t, nullptr, body, arg); };
  EXPECT_FALSE(played);
  EXPECT_FALSE(st->Has(3));
}

// Through the CD audio player: the song plays in place of the disc's track; a song that cannot be
// decoded gives way to the disc's own music from the next sample on.
TEST_F(SoundtrackMixing, PlaysThroughTheCdAudioPlayer) {
  namespace music = nemrecomp::music;
  port::DiscFiles disc;
  ASSERT_TRUE(disc.Open(Built("testdisc.cue")));
  // Both callbacks hold disc by reference, so the player must be given an empty disc before this
  // function ends.
  music::SetDisc({[&](int t) { return unsigned(disc.AudioSectors(t)); },
                  [&](int t, unsigned s, uint8_t* b) { return disc.ReadAudioSector(t, s, b); }});
  const auto src = Source("src22.wav");
  const auto bin = Load(Built("testdisc (Track 2).bin"));
  for (const char* file : {"22.flac", "bad.ogg"}) {
    SCOPED_TRACE(file);
    // Written here as well, since this test may run without the one that first made the file.
    disctest::Save(*dir_ / "bad.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0});
    auto st = Folder({file});
    music::SetReplacement(st->AsReplacement());
    ::testing::internal::CaptureStderr();
    music::Play(2, 2, 0);
    short l = 0, r = 0;
    std::vector<short> heard;
    // 600 samples run past the first sector of 588, so the disc's music has to cross a sector
    // boundary too.
    for (int i = 0; i < 600; ++i) {
      music::Next(l, r);
      heard.push_back(l);
    }
    ::testing::internal::GetCapturedStderr();
    if (std::string(file) == "22.flac") {
      // Output frame 100 is source frame 50 at twice the rate, an even position without
      // interpolation.
      EXPECT_EQ(heard[100], int16_t(std::lroundf(float(src[50]) / 32768.0f * 32767.0f)));
    } else {
      // Position 100 of the disc's track, counted after the pregap: falling back loses no place in
      // the music.
      EXPECT_EQ(heard[100], int16_t(bin[(150 * 588 + 100) * 4] | bin[(150 * 588 + 100) * 4 + 1] << 8));
    }
    music::Stop();
    // Has to happen before st is destroyed at the end of the round, because the replacement was
    // taken from it.
    music::SetReplacement({});
  }
  music::SetDisc({});
}

TEST_F(SoundtrackMixing, FolderChoice) {
  // A chosen folder wins. Without one, the folder "soundtrack" beside the settings file is used,
  // and with neither the result is empty.
  EXPECT_EQ(Soundtrack::Folder("/music", "/data/settings.ini"), "/music");
  EXPECT_EQ(Soundtrack::Folder("", "/data/settings.ini"), "/data/soundtrack");
  EXPECT_EQ(Soundtrack::Folder("", ""), "");
}

}  // namespace
