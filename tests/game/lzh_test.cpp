// Archives in data/lzh were made with Debian's jlha-utils from generated files:
//   lha a1o5q mixed-level1.lzh README.TXT A.B.TXT LONG.TXT EMPTY.DAT; lha a1zq mixed-level1.lzh ABC
//   lha a0o5q level0.lzh README.TXT ABC;  lha a2o5q level2.lzh README.TXT
// README.TXT: "Bonus files of the game.\n" x 40, "abc" x 10 and "\n", "x" x 300 and "\n";
// ABC: the bytes 0 to 255 twice; A.B.TXT: "two dots in this name\n"; LONG.TXT: 120000 bytes of
// pseudo-random words (two -lh5- blocks, matches across the whole dictionary).
#include "game/lzh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using nemrecomp::u8;
using nemrecomp::lzh::Entry;

// A missing file only records a failure with its name: the caller goes on with an empty vector.
std::vector<u8> Fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/game/data/lzh/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.name);
  return out;
}

std::string Text(const Entry& e) { return std::string(e.data.begin(), e.data.end()); }

// Rebuilds README.TXT byte for byte: 40 x 25 + 30 + 1 + 300 + 1 = 1332 bytes.
std::string Readme() {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "Bonus files of the game.\n";
  for (int i = 0; i < 10; ++i) s += "abc";
  s += "\n" + std::string(300, 'x') + "\n";
  return s;
}

std::vector<u8> Abc() {
  std::vector<u8> v;
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 256; ++i) v.push_back(u8(i));
  return v;
}

// A level-0 entry around the given packed bytes.
std::vector<u8> Entry0(const std::string& method, const std::string& name, const std::vector<u8>& packed,
                       uint32_t fullSize, uint16_t crc) {
  std::vector<u8> h;
  // The size byte leaves out itself and the checksum byte: 20 fixed bytes, the name and 2 CRC
  // bytes. For "OK" it is 24, so the packed data starts at offset 26.
  h.push_back(u8(22 + name.size()));
  // The checksum byte stays 0, and the tests still expect such entries to be read, so nothing may
  // hang on it.
  h.push_back(0);
  h.insert(h.end(), method.begin(), method.end());
  // Packed size, full size and time stamp, each as four bytes with the lowest first.
  for (uint32_t v : {uint32_t(packed.size()), fullSize, 0u})
    for (int b = 0; b < 4; ++b) h.push_back(u8(v >> (8 * b)));
  h.push_back(0x20);
  h.push_back(0);
  h.push_back(u8(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  h.push_back(u8(crc));
  h.push_back(u8(crc >> 8));
  h.insert(h.end(), packed.begin(), packed.end());
  return h;
}

// With -lh0- the data is not compressed, so both sizes are equal and the CRC covers the very bytes
// that follow the header.
std::vector<u8> Stored(const std::string& name, const std::string& text) {
  const std::vector<u8> bytes(text.begin(), text.end());
  return Entry0("-lh0-", name, bytes, uint32_t(bytes.size()), nemrecomp::lzh::Crc16(bytes.data(), bytes.size()));
}

// Builds an -lh5- bit stream by hand, highest bit first. Put(3, 5) on a new object gives the
// single byte 0xA0.
class Bits {
 public:
  Bits& Put(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) {
      // A byte is added only when a bit needs it, so the unused low bits of the last one stay 0.
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_.back() |= u8(0x80 >> (count_ % 8));
      ++count_;
    }
    return *this;
  }
  // Returns a copy, so the result outlives the temporary at the head of a chain of Put calls.
  std::vector<u8> bytes() const { return bytes_; }

 private:
  std::vector<u8> bytes_;
  int count_ = 0;
};

TEST(Lzh, RealArchivesUnpackWithMatchingCrc) {
  const auto level1 = nemrecomp::lzh::Read(Fixture("mixed-level1.lzh"));
  ASSERT_EQ(Names(level1), (std::vector<std::string>{"README.TXT", "A.B.TXT", "LONG.TXT", "EMPTY.DAT", "ABC"}));
  EXPECT_EQ(Text(level1[0]), Readme());
  EXPECT_EQ(Text(level1[1]), "two dots in this name\n");
  EXPECT_EQ(level1[2].data.size(), 120000u);
  EXPECT_TRUE(level1[3].data.empty());
  EXPECT_EQ(level1[4].data, Abc());

  const auto level0 = nemrecomp::lzh::Read(Fixture("level0.lzh"));
  ASSERT_EQ(Names(level0), (std::vector<std::string>{"README.TXT", "ABC"}));
  EXPECT_EQ(Text(level0[0]), Readme());
  EXPECT_EQ(level0[1].data, Abc()) << "ABC is -lh5- here";

  // Level 2 headers are not read: the result is an empty list, not a failure.
  EXPECT_TRUE(nemrecomp::lzh::Read(Fixture("level2.lzh")).empty());
}

TEST(Lzh, BadEntriesAreLeftOutAndTheWalkGoesOn) {
  const std::vector<u8> good = Fixture("mixed-level1.lzh");
  // README.TXT's header: name at 22, its stored CRC right after the 10-byte name.
  ASSERT_EQ(std::string(good.begin() + 22, good.begin() + 32), "README.TXT");

  std::vector<u8> badCrc = good;
  // README.TXT still unpacks to the right bytes, but they no longer match the stored CRC. Only
  // this entry may go; the four after it are found through its sizes, which are intact.
  badCrc[32] ^= 1;
  EXPECT_EQ(Names(nemrecomp::lzh::Read(badCrc)),
            (std::vector<std::string>{"A.B.TXT", "LONG.TXT", "EMPTY.DAT", "ABC"}));

  std::vector<u8> badMethod = good;
  // Byte 5 is the digit of the method name at 2 to 6, so "-lh5-" turns into "-lh9-".
  badMethod[5] = '9';
  EXPECT_EQ(Names(nemrecomp::lzh::Read(badMethod)).size(), 4u);

  std::vector<u8> badData = good;
  badData[60] ^= 0x55;  // inside README.TXT's packed bits
  EXPECT_EQ(Names(nemrecomp::lzh::Read(badData)).front(), "A.B.TXT");

  // Half of the archive ends inside LONG.TXT, so the two entries before it are whole, while
  // EMPTY.DAT and ABC are out of reach.
  std::vector<u8> cut(good.begin(), good.begin() + long(good.size() / 2));
  EXPECT_EQ(Names(nemrecomp::lzh::Read(cut)), (std::vector<std::string>{"README.TXT", "A.B.TXT"}))
      << "an entry whose data runs past the end stops the walk";
}

TEST(Lzh, SingleCodeTablesAndOverlappingMatches) {
  // One block of 5 codes, every literal/length code 'A'.
  const auto aaaaa = Bits().Put(16, 5).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 'A').Put(4, 0).Put(4, 0).bytes();
  // A table count of 0 is followed by the one code the table holds, and that code takes no bits.
  // The five letters therefore come from the tables alone: 52 bits, or 7 bytes, in all.
  const std::string five = "AAAAA";
  const uint16_t crc = nemrecomp::lzh::Crc16(reinterpret_cast<const u8*>(five.data()), 5);
  auto out = nemrecomp::lzh::Read(Entry0("-lh5-", "A", aaaaa, 5, crc));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Text(out[0]), five);

  // A match stops exactly at the full size: 'A', then length 256 at distance 1, cut to 9 bytes.
  // Pre-table: symbols 2 (long zero run) and 3 (length 1) as one-bit codes. Literal table: 'A' and
  // 509 as one-bit codes. Position table: a single code 0.
  const auto match = Bits()
                         .Put(16, 2)
                         .Put(5, 4).Put(3, 0).Put(3, 0).Put(3, 1).Put(2, 0).Put(3, 1)
                         .Put(9, 510).Put(1, 0).Put(9, 65 - 20).Put(1, 1).Put(1, 0).Put(9, 443 - 20).Put(1, 1)
                         .Put(4, 0).Put(4, 0)
                         .Put(1, 0).Put(1, 1)
                         .bytes();
  // In the literal table a zero run is stored less 20: 65 zero lengths put the first one-bit code
  // at 65, 'A', and 443 more put the second at 65 + 1 + 443 = 509. Code 509 means length 509 - 253
  // = 256. The decoder writes one 'A', then copies eight bytes, each from the byte just written,
  // and has to stop there.
  const std::string nine(9, 'A');
  out = nemrecomp::lzh::Read(
      Entry0("-lh5-", "M", match, 9, nemrecomp::lzh::Crc16(reinterpret_cast<const u8*>(nine.data()), 9)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Text(out[0]), nine);
}

// Holds only the packed bits; the test wraps them in a header, and the name labels a failing case.
struct BadStream {
  const char* name;
  std::vector<u8> bits;
};

TEST(Lzh, DecoderBoundsEveryTableCountAndLength) {
  // Each limit is crossed by as little as possible where the field allows it: pre codes run from 0
  // to 18, literal codes from 0 to 509 and positions from 0 to 13. Code 256 is a match of length
  // 3, which has nothing to copy from when it comes first. The pre length is 7 plus ten further
  // one bits, 17. The zero run is 511 + 20 = 531 against a count of 509.
  const std::vector<BadStream> cases = {
      {"match before the start", Bits().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 256).Put(4, 0).Put(4, 0).bytes()},
      {"empty block", Bits().Put(16, 0).bytes()},
      {"all zero bits", {}},
      {"pre-table count above 19", Bits().Put(16, 1).Put(5, 20).bytes()},
      {"single pre code out of range", Bits().Put(16, 1).Put(5, 0).Put(5, 19).bytes()},
      {"pre length above 16", Bits().Put(16, 1).Put(5, 1).Put(3, 7).Put(10, 0x3FF).Put(1, 0).bytes()},
      {"literal count above 510", Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 511).bytes()},
      {"single literal out of range", Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 0).Put(9, 510).bytes()},
      {"zero run past the count", Bits().Put(16, 1).Put(5, 0).Put(5, 2).Put(9, 509).Put(9, 511).bytes()},
      {"over-full literal code", Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 3).bytes()},
      {"incomplete literal code", Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 1).bytes()},
      {"position count above 14",
       Bits().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 'A').Put(4, 15).bytes()},
      {"single position out of range",
       Bits().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 'A').Put(4, 0).Put(4, 14).bytes()},
  };
  // Pre code 3 gives every literal a one-bit code. Three of those are more than one bit can tell
  // apart, and a single one leaves half of the code space without a meaning, so both tables must
  // be refused.
  for (const BadStream& c : cases) {
    // The CRC of zero bytes is 0, so a decoder that gave up and left 64 zeros would pass the CRC
    // check: these entries have to fail on their bits. The stored entry behind each shows that the
    // walk goes on.
    std::vector<u8> archive = Entry0("-lh5-", "BAD", c.bits, 64, 0);
    const std::vector<u8> ok = Stored("OK", "fine");
    archive.insert(archive.end(), ok.begin(), ok.end());
    EXPECT_EQ(Names(nemrecomp::lzh::Read(archive)), std::vector<std::string>{"OK"}) << c.name;
  }
}

TEST(Lzh, HugeClaimsAreRefusedWithoutUnpacking) {
  // Seven packed bytes describe a block of 65535 zero bytes, and the header claims 4294967295. The
  // CRC of 0 would suit zeros of any length, so it cannot be what keeps the entry out.
  const auto zeros = Bits().Put(16, 0xFFFF).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 0).Put(4, 0).Put(4, 0).bytes();
  std::vector<u8> archive = Entry0("-lh5-", "BIG", zeros, 0xFFFFFFFFu, 0);
  const std::vector<u8> ok = Stored("OK", "fine");
  archive.insert(archive.end(), ok.begin(), ok.end());
  EXPECT_EQ(Names(nemrecomp::lzh::Read(archive)), std::vector<std::string>{"OK"});
}

TEST(Lzh, HeaderWalkStopsAtDamage) {
  std::vector<u8> twoStored = Stored("ONE", "1");
  const std::vector<u8> two = Stored("TWO", "2");
  twoStored.insert(twoStored.end(), two.begin(), two.end());
  EXPECT_EQ(Names(nemrecomp::lzh::Read(twoStored)), (std::vector<std::string>{"ONE", "TWO"}));

  std::vector<u8> zeroHeader = twoStored;
  // A header size of 0 marks the end of an archive, so the two whole entries behind it do not
  // count.
  zeroHeader[0] = 0;
  EXPECT_TRUE(nemrecomp::lzh::Read(zeroHeader).empty());

  std::vector<u8> longName = twoStored;
  // Byte 21 is the name's length: 22 + 255 is far beyond the 56 bytes here. The second entry is
  // lost too, since the walk ends instead of searching for it.
  longName[21] = 0xFF;  // the name would run past the end
  EXPECT_TRUE(nemrecomp::lzh::Read(longName).empty());

  // Level 1 whose extended headers claim more than the entry's packed size.
  std::vector<u8> level1 = Fixture("mixed-level1.lzh");
  // Bytes 7 to 10 are the packed size, lowest first. In level 1 it covers the extended headers as
  // well as the data, and 2 bytes cannot hold them.
  level1[7] = 2;
  level1[8] = level1[9] = level1[10] = 0;
  EXPECT_TRUE(nemrecomp::lzh::Read(level1).empty());
}

TEST(LzhNames, ExportNamesAreSafe) {
  struct Case {
    const char* stored;
    const char* stem;  // nullptr: refused
    const char* extension;
  };
  // A drive prefix, slashes and bytes outside printable ASCII are dropped, then the last dot
  // splits the rest. "../../etc/passwd" becomes "....etcpasswd", so the stem is "..." and the
  // extension "etcpasswd". Without a dot the extension is "bin". A name that leaves nothing, or
  // only "." or "..", is refused. The literal with \xFF is split because the F of FILE would
  // otherwise be read as another hex digit.
  const std::vector<Case> cases = {
      {"ABC", "bonus-ABC", "bin"},
      {"A.B.TXT", "bonus-A.B", "TXT"},
      {"../../etc/passwd", "bonus-...", "etcpasswd"},
      {"..\\..\\boot.ini", "bonus-....boot", "ini"},
      {"C:\\WINDOWS\\x.sys", "bonus-WINDOWSx", "sys"},
      {"c:evil.txt", "bonus-evil", "txt"},
      {"DIR\xFF" "FILE.PIC", "bonus-DIRFILE", "PIC"},
      {"bell\a\nname\x7F.txt", "bonus-bellname", "txt"},
      {"/abs/path.bin", "bonus-abspath", "bin"},
      {".", nullptr, nullptr},
      {"..", nullptr, nullptr},
      {"/..", nullptr, nullptr},
      {"./", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"\x01\x02", nullptr, nullptr},
  };
  const std::filesystem::path folder = "/tmp/export";
  for (const Case& c : cases) {
    const auto name = nemrecomp::lzh::BonusName(c.stored);
    // Has to leave before the comparisons below, which would build a string from a null pointer.
    if (!c.stem) {
      EXPECT_FALSE(name) << c.stored;
      continue;
    }
    ASSERT_TRUE(name) << c.stored;
    EXPECT_EQ(name->stem, c.stem) << c.stored;
    EXPECT_EQ(name->extension, c.extension) << c.stored;
    EXPECT_TRUE(nemrecomp::lzh::StaysInside(folder, name->stem + "." + name->extension)) << c.stored;
  }
  EXPECT_FALSE(nemrecomp::lzh::StaysInside(folder, "../x"));
  EXPECT_FALSE(nemrecomp::lzh::StaysInside(folder, ".."));
  // Only a direct child passes, so a path in a subfolder is refused as well.
  EXPECT_FALSE(nemrecomp::lzh::StaysInside(folder, "a/b"));
  EXPECT_FALSE(nemrecomp::lzh::StaysInside(folder, ""));
  // A slash at the end of the folder must make no difference, and two dots inside a longer name
  // are no step upwards.
  EXPECT_TRUE(nemrecomp::lzh::StaysInside("/tmp/export/", "bonus-x.bin"));
  EXPECT_TRUE(nemrecomp::lzh::StaysInside("relative", "bonus-..bin"));
}

}  // namespace
