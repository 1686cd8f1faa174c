// Sound file decoders on files that Debian's encoders wrote: frames, rates, channels, samples and
// loop tags per format, and refusal of files that are empty, damaged or out of the limits.
#include "port/soundtrack/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/port/soundtrack/sound_fixtures.h"



namespace {

// Encodes short test tones once for the whole suite, opens them through port::OpenDecoder and
// compares rate, channels, frame count, samples and loop points with values known from the encoder
// commands. Static dir_ and ok_ carry the scratch folder and the encoders' success from the suite
// setup to every test. The refusal and RF64 tests load an encoder's output, patch its bytes and
// save the result under a new name in that same folder, so added names must not collide with the
// fixtures. Loop tag parsing is also tested alone, on a decoder with no file behind it.
class Decoders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new disctest::Scratch("decoders");
    auto p = [](const char* n) { return (*dir_ / n).string(); };
    // The && chain runs in order and stops at the first failure. Later commands read what earlier
    // ones wrote: the FLAC, Ogg and MP3 files come from the WAVs, and loop2.ogg is a copy of
    // loop.ogg that then gets one more tag. A new fixture has to stand after its source.
    ok_ = soundtest::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", p("st.wav"), "synth", "1", "sine", "440", "sine", "660"}) &&
          soundtest::Run({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", p("mono22.wav"), "synth", "0.5", "sine", "300"}) &&
          soundtest::Run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", p("st48.wav"), "synth", "0.5", "sine", "500"}) &&
          soundtest::Run({"sox", "-n", "-r", "44100", "-c", "1", "-b", "24", p("s24.wav"), "synth", "0.1", "sine", "200"}) &&
          soundtest::Run({"sox", "-n", "-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32", p("f32.wav"), "synth", "0.1",
               "sine", "200"}) &&
          soundtest::Run({"sox", "-D", p("s24.wav"), "-b", "16", p("s24as16.wav")}) &&
          soundtest::Run({"sox", "-D", p("f32.wav"), "-b", "16", p("f32as16.wav")}) &&
          soundtest::Run({"flac", "-s", "-f", "-o", p("st.flac"), p("st.wav")}) &&
          soundtest::Run({"flac", "-s", "-f", "-o", p("st48.flac"), p("st48.wav")}) &&
          soundtest::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", p("short.wav"), "synth", "0.05", "sine", "440"}) &&
          soundtest::Run({"flac", "-s", "-f", "-o", p("short.flac"), p("short.wav")}) &&
          soundtest::Run({"oggenc", "-Q", "-o", p("short.ogg"), p("short.wav")}) &&
          soundtest::Run({"flac", "-s", "-f", "--tag=LOOPSTART=1000", "--tag=LOOPEND=20000", "-o", p("loop.flac"), p("st.wav")}) &&
          soundtest::Run({"oggenc", "-Q", "-o", p("st.ogg"), p("st.wav")}) &&
          soundtest::Run({"oggenc", "-Q", "-o", p("mono22.ogg"), p("mono22.wav")}) &&
          soundtest::Run({"oggenc", "-Q", "-c", "LOOPSTART=441000", "-c", "LOOPLENGTH=882000", "-o", p("loop.ogg"), p("st.wav")}) &&
          soundtest::Run({"cp", p("loop.ogg"), p("loop2.ogg")}) &&
          soundtest::Run({"vorbiscomment", "-a", "-t", "LOOPEND=1000000", p("loop2.ogg")}) &&
          soundtest::Run({"oggenc", "-Q", "-c", "LOOPLENGTH=500", "-o", p("lengthonly.ogg"), p("st.wav")}) &&
          soundtest::Run({"lame", "--quiet", "-b", "192", p("st.wav"), p("st.mp3")}) &&
          soundtest::Run({"lame", "--quiet", "-b", "96", "--tv", "TXXX=LOOPSTART=100", p("mono22.wav"), p("mono22.mp3")});
  }
  static void TearDownTestSuite() { delete dir_; }
  // A fatal failure in SetUp keeps the test body from running, so a missing encoder shows up as
  // this message and not as a series of decoder failures.
  void SetUp() override { ASSERT_TRUE(ok_) << "an encoder failed"; }
  static std::string P(const char* name) { return (*dir_ / name).string(); }

  // Read counts frames while the vectors count floats, hence the factor of channels on both sides.
  // Only the n frames just read are appended, so a short last read adds nothing left over from the
  // chunk before, and a return of 0 ends the loop.
  static std::vector<float> ReadAll(port::Decoder& d) {
    std::vector<float> all, chunk(4096 * d.channels);
    for (uint64_t n; (n = d.Read(chunk.data(), 4096)) > 0;) all.insert(all.end(), chunk.begin(), chunk.begin() + long(n * d.channels));
    return all;
  }

  // Static because gtest makes a new fixture object for each test, while the encoders should run
  // only once.
  static disctest::Scratch* dir_;
  static bool ok_;
};
disctest::Scratch* Decoders::dir_ = nullptr;
bool Decoders::ok_ = false;

TEST_F(Decoders, FormatsGiveRateChannelsAndFrames) {
  struct Case {
    const char* file;
    uint32_t rate, channels;
    uint64_t frames;
    const char* source;  // lossless: the decoded samples equal the WAV's
    double tolerance;    // lossy: the largest difference from the WAV's samples
  };
  // Frame counts follow from the synth lengths: half a second is 11,025 frames at 22,050 Hz and
  // 24,000 at 48,000 Hz. The MP3 rows expect the same exact counts although MP3 codes blocks of
  // 1,152 samples, so the encoder's padding must not appear in the decoded sound.
  const Case cases[] = {
      {"st.wav", 44100, 2, 44100, "st.wav", 0},        {"mono22.wav", 22050, 1, 11025, "mono22.wav", 0},
      {"st.flac", 44100, 2, 44100, "st.wav", 0},       {"st48.flac", 48000, 2, 24000, "st48.wav", 0},
      {"st.ogg", 44100, 2, 44100, "st.wav", 0.05},     {"mono22.ogg", 22050, 1, 11025, "mono22.wav", 0.05},
      {"st.mp3", 44100, 2, 44100, "st.wav", 0.05},     {"mono22.mp3", 22050, 1, 11025, "mono22.wav", 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto d = port::OpenDecoder(P(c.file));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rate, c.rate);
    EXPECT_EQ(d->channels, c.channels);
    EXPECT_EQ(d->frames, c.frames);
    const auto got = ReadAll(*d);
    const auto want = soundtest::WavSamples(*dir_ / c.source);
    ASSERT_EQ(got.size(), want.size());
    double worst = 0;
    // A 16-bit value divided by 32,768 is exact in a float, which is why the lossless rows can
    // demand a difference of 0.
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(double(got[i]) - want[i] / 32768.0));
    EXPECT_LE(worst, c.tolerance);
    // Room for one frame of at most two channels, the widest file in the table.
    float one[2];
    EXPECT_EQ(d->Read(one, 1), 0u);
    // Seeking has to work after the end was reached, as ReadAll has just drained the decoder.
    ASSERT_TRUE(d->Seek(100));
    ASSERT_EQ(d->Read(one, 1), 1u);
    if (c.tolerance == 0) {
      // Frame 100 starts at index 200 in a stereo file and at 100 in a mono one. Lossy formats are
      // only asked to deliver a frame here.
      EXPECT_EQ(one[0], want[100 * c.channels] / 32768.0f);
    }
  }
}

TEST_F(Decoders, ChunksOfFloatsInterleaved) {
  auto d = port::OpenDecoder(P("st48.flac"));
  ASSERT_TRUE(d);
  // 4,096 stereo frames fill 8,192 floats, and the last two are guards. No sample within -1 to 1
  // can be 7, so a changed buf[8191] proves the chunk was filled and an unchanged buf[8192] that
  // nothing was written past it.
  std::vector<float> buf(8192 + 2, 7.0f);
  EXPECT_EQ(d->Read(buf.data(), 4096), 4096u);
  EXPECT_NE(buf[8191], 7.0f);
  EXPECT_EQ(buf[8192], 7.0f);
}

TEST_F(Decoders, OtherWavForms) {
  // 24-bit integers and 32-bit floats: within a 16-bit step of sox's own 16-bit copy of the file.
  for (const char* name : {"s24", "f32"}) {
    SCOPED_TRACE(name);
    auto d = port::OpenDecoder(P((std::string(name) + ".wav").c_str()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->frames, 4410u);
    const auto got = ReadAll(*d);
    const auto want = soundtest::WavSamples(*dir_ / (std::string(name) + "as16.wav"));
    ASSERT_EQ(got.size(), want.size());
    // Sox made the 16-bit copies with dither off (-D), so rounding alone separates the two. The
    // extra hundredth of a step leaves room for float error.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i] / 32768.0, 1.01 / 32768) << i;
  }
  // RF64: the same data behind an RF64 header whose sizes live in its ds64 chunk.
  const auto wav = disctest::Load(P("st.wav"));
  // Keeps the 12 bytes of RIFF tag, size and WAVE tag. The ds64 chunk must come right after them,
  // before the format chunk.
  std::vector<uint8_t> rf(wav.begin(), wav.begin() + 12);
  std::memcpy(rf.data(), "RF64", 4);
  // All ones in a 32-bit size field tells an RF64 reader to take the size from ds64; the data
  // chunk's size below gets the same mark.
  std::memset(rf.data() + 4, 0xFF, 4);
  const uint64_t dataSize = wav.size() - 44;
  const uint8_t ds64[8 + 28] = {'d', 's', '6', '4', 28, 0, 0, 0};
  rf.insert(rf.end(), ds64, ds64 + sizeof ds64);
  // The chunk starts at byte 12, its body at 20, and the data size is the second 64-bit field of
  // the body, at 28, low byte first. The RIFF size before it and the sample count after it stay
  // zero.
  for (int i = 0; i < 8; ++i) rf[20 + 8 + size_t(i)] = uint8_t(dataSize >> (8 * i));
  rf.insert(rf.end(), wav.begin() + 12, wav.begin() + 40);  // "fmt " chunk and "data"
  rf.insert(rf.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  rf.insert(rf.end(), wav.begin() + 44, wav.end());
  disctest::Save(P("st.rf64"), rf);
  auto d = port::OpenDecoder(P("st.rf64"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frames, 44100u);
  EXPECT_EQ(d->channels, 2u);
}

TEST_F(Decoders, MagicChoosesTheFormat) {
  // copy_file throws when the target exists, so these names may be used just once in the suite's
  // folder.
  std::filesystem::copy_file(P("st.flac"), P("flac-named.mp3"));
  std::filesystem::copy_file(P("st.ogg"), P("ogg-named.wav"));
  auto a = port::OpenDecoder(P("flac-named.mp3"));
  auto b = port::OpenDecoder(P("ogg-named.wav"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->frames, 44100u);
  EXPECT_EQ(b->frames, 44100u);
}

TEST_F(Decoders, LoopTagsOfOggAndFlacOnly) {
  struct Case {
    const char* file;
    int64_t start, end;
  };
  // A length becomes an end by adding the start: 441,000 + 882,000 = 1,323,000. An explicit
  // LOOPEND wins over that, and a length without a start gives no loop. The sound itself has
  // 44,100 frames, so the decoder reports tag values as written, without limiting them to the
  // file.
  const Case cases[] = {
      {"loop.ogg", 441000, 1323000}, {"loop2.ogg", 441000, 1000000}, {"lengthonly.ogg", -1, -1},
      {"loop.flac", 1000, 20000},    {"st.ogg", -1, -1},             {"mono22.mp3", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto d = port::OpenDecoder(P(c.file));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->loopStart, c.start);
    EXPECT_EQ(d->loopEnd, c.end);
  }
}

TEST(LoopTag, KeysAndValues) {
  struct Case {
    const char* tag;
    int64_t start, end;
  };
  // Case of the key is ignored, but a space before the equals sign makes it another key. Values
  // parse as far as digits go: "abc" gives 0 and "-5x" gives -5. A length seen before any start is
  // parked in loopEnd below -1, here 10 as -12, which keeps it apart from "no end".
  const Case cases[] = {
      {"loopstart=100", 100, -1}, {"LOOPSTART =100", -1, -1}, {"LOOPSTART= 100", 100, -1},
      {"LOOPSTART=abc", 0, -1},   {"LoopEnd=-5x", -1, -5},     {"LOOPLENGTH=10", -1, -12},
      {"TITLE=LOOPSTART=4", -1, -1}, {"LOOPSTART", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Stubs for the two virtual methods let a decoder exist without a file. A new one for each
    // case starts from the base class's -1 values, so no tag carries over.
    struct Plain : port::Decoder {
      bool Seek(uint64_t) override { return false; }
      uint64_t Read(float*, uint64_t) override { return 0; }
    } d;
    port::ParseLoopTag(d, c.tag, std::strlen(c.tag));
    EXPECT_EQ(d.loopStart, c.start);
    EXPECT_EQ(d.loopEnd, c.end);
  }
}

// Writes the check sum of the Ogg page at `at` again, after a test changed the page.
void OggPageChecksum(std::vector<uint8_t>& file, size_t at) {
  // A page is 27 header bytes, a table whose entry count is byte 26, and a body as long as the
  // table's entries added up. With entries 255 and 10 that makes 27 + 2 + 265 = 294 bytes.
  size_t length = 27 + file[at + 26];
  for (size_t i = 0; i < file[at + 26]; ++i) length += file[at + 27 + i];
  // The sum is defined over the page with its own checksum field zeroed.
  std::memset(&file[at + 22], 0, 4);
  uint32_t crc = 0;
  for (size_t i = at; i < at + length; ++i) {
    // Ogg's CRC takes the high bit first, starts at 0 and has no final inversion, so the common
    // reflected CRC-32 would not match. The shift binds tighter than the xor in the next line.
    crc ^= uint32_t(file[i]) << 24;
    for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) file[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
}

TEST_F(Decoders, RefusedFiles) {
  disctest::Save(P("three"), {'O', 'g', 'g'});
  disctest::Save(P("empty"), {});
  disctest::SaveText(P("text.mp3"), "This is not a sound file at all, just a line of text.\n");
  auto ogg = disctest::Load(P("st.ogg"));
  // 200 bytes end inside the Vorbis headers, before any audio.
  ogg.resize(200);
  disctest::Save(P("cut.ogg"), ogg);
  // A FLAC header that claims 2^36 - 1 frames: refused before the soundtrack sizes anything by it.
  auto flac = disctest::Load(P("st.flac"));
  // STREAMINFO starts after the 4-byte "fLaC" and a 4-byte block header. Its 36-bit frame count is
  // the low half of byte 13 and the next four bytes, high byte first.
  flac[8 + 13] |= 0x0F;
  std::memset(&flac[8 + 14], 0xFF, 4);
  disctest::Save(P("long.flac"), flac);
  // Headers within the 30 minutes that claim far more than their small files hold: a FLAC's
  // STREAMINFO of 29 minutes, an Ogg Vorbis file whose last page says it ends at 29 minutes.
  constexpr uint64_t kClaim = 29ull * 60 * 44100;
  flac = disctest::Load(P("short.flac"));
  ASSERT_LT(flac.size(), 12000u);
  // The upper half of this byte belongs to the sample size and is kept. The claim is 76,734,000
  // frames, which fits in 32 bits, so the lower half becomes 0.
  flac[8 + 13] = uint8_t((flac[8 + 13] & 0xF0) | (kClaim >> 32));
  for (int i = 0; i < 4; ++i) flac[8 + 14 + i] = uint8_t(kClaim >> (24 - 8 * i));
  disctest::Save(P("lying.flac"), flac);
  auto vorbis = disctest::Load(P("short.ogg"));
  ASSERT_LT(vorbis.size(), 12000u);
  size_t last = 0;
  for (size_t i = 0; i + 4 <= vorbis.size(); ++i)
    if (std::memcmp(&vorbis[i], "OggS", 4) == 0) last = i;
  // Bytes 6 to 13 of a page header hold its end position, low byte first. In the last page that is
  // the length of the whole stream.
  for (int i = 0; i < 8; ++i) vorbis[last + 6 + size_t(i)] = uint8_t(kClaim >> (8 * i));
  // Must follow the patch: with a stale checksum the page would count as damaged and the claim
  // would not be what gets tested.
  OggPageChecksum(vorbis, last);
  disctest::Save(P("lying.ogg"), vorbis);
  for (const char* name : {"lying.flac", "lying.ogg"}) {
    std::string why;
    EXPECT_FALSE(port::OpenDecoder(P(name), &why)) << name;
    EXPECT_EQ(why, "claims more sound than its size can hold") << name;
  }
  // The unpatched files open, so the refusals above come from the claimed length alone.
  EXPECT_TRUE(port::OpenDecoder(P("short.flac")));
  EXPECT_TRUE(port::OpenDecoder(P("short.ogg")));
  auto wav = disctest::Load(P("st.wav"));
  // In sox's plain header, bytes 22 and 23 are the channel count and 24 to 27 the rate, low byte
  // first.
  wav[22] = 0;  // no channels
  wav[23] = 0;
  disctest::Save(P("nochannel.wav"), wav);
  wav = disctest::Load(P("st.wav"));
  wav[24] = wav[25] = wav[26] = 0;  // no rate
  wav[27] = 0;
  disctest::Save(P("norate.wav"), wav);
  wav[24] = wav[25] = wav[26] = wav[27] = 0xFF;  // 4,294,967,295 Hz
  disctest::Save(P("fastrate.wav"), wav);
  wav = disctest::Load(P("st.wav"));
  wav[22] = 200;  // 200 channels
  disctest::Save(P("manychannels.wav"), wav);
  for (const char* name : {"three", "empty", "missing.ogg", "text.mp3", "cut.ogg", "long.flac", "nochannel.wav",
                           "norate.wav", "fastrate.wav", "manychannels.wav"}) {
    SCOPED_TRACE(name);
    // Declared anew for each file, so a reason left from the previous one cannot satisfy the
    // check.
    std::string why;
    EXPECT_FALSE(port::OpenDecoder(P(name), &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(port::OpenDecoder("content://x/y.ogg"));
  EXPECT_TRUE(port::content::List("content://x", 0).empty());
}

TEST_F(Decoders, Mp3SamplesAreSixteenBitSteps) {
  auto d = port::OpenDecoder(P("st.mp3"));
  ASSERT_TRUE(d);
  const auto got = ReadAll(*d);
  for (float v : got) {
    // Multiplying by 32,768 only shifts the exponent, so a decoded 16-bit value comes back as an
    // exact whole number.
    ASSERT_EQ(v * 32768.0f, std::round(v * 32768.0f));
    ASSERT_LT(v, 1.0f);
    ASSERT_GE(v, -1.0f);
  }
}

}  // namespace
