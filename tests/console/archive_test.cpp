/*
 * Pins down the byte format and failure rules of Archive by running streams through it in memory.
 * One Sample::Serialize serves writers and readers alike, so both sides walk the fields in the
 * same order. A failed read clears Ok() but does not stop later reads, so a caller checks Ok()
 * once at the end and must not trust values before that. Readers that own their bytes, readers
 * over a caller's bytes and writers that reuse an old buffer are held to the same results.
 */
#include "console/archive.h"

#include <gtest/gtest.h>

#include <random>

using nemrecomp::Archive;
using nemrecomp::MakeTag;

namespace {

// The defaults use a different value in nearly every byte, so a swapped or shifted byte shows up
// in the comparisons. The closing tag catches a reader that has drifted out of step even when its
// reads all fit.
struct Sample {
  uint8_t a = 0x11;
  uint16_t b = 0x2233;
  uint32_t c = 0x44556677;
  uint64_t d = 0x8899AABBCCDDEEFFull;
  std::vector<uint8_t> blob{1, 2, 3, 4, 5};
  uint32_t after = 0xCAFEF00D;

  void Serialize(Archive& ar) {
    ar.Tag(MakeTag("MACH"));
    ar.Value(a);
    ar.Value(b);
    ar.Value(c);
    ar.Value(d);
    ar.Bytes(blob);
    ar.Value(after);
    ar.Tag(0x454E4453);
  }
};

}  // namespace

TEST(Archive, WritesLittleEndianValuesAndReversedTags) {
  auto ar = Archive::Writer();
  Sample s;
  s.Serialize(ar);
  ASSERT_TRUE(ar.Ok());
  const std::vector<uint8_t>& d = ar.data;
  // A tag goes out as a little-endian 32-bit value, so "MACH" appears in the stream backwards. The
  // fields then start at offsets 4 (a), 5 (b), 7 (c), 11 (d) and 19 (blob length).
  EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "HCAM");
  EXPECT_EQ(d[4], 0x11);
  EXPECT_EQ(d[5], 0x33);
  EXPECT_EQ(d[6], 0x22);
  EXPECT_EQ(d[7], 0x77);
  EXPECT_EQ(d[10], 0x44);
  EXPECT_EQ(d[11], 0xFF);
  EXPECT_EQ(d[18], 0x88);
  // Bytes: u64 length then the bytes.
  EXPECT_EQ(d[19], 5);
  for (int i = 20; i < 27; ++i) EXPECT_EQ(d[i], 0) << i;
  EXPECT_EQ(d[27], 1);
  EXPECT_EQ(std::string(d.end() - 4, d.end()), "SDNE");
  // Comes to 40 bytes with no padding between fields. The u on the last term makes the sum
  // unsigned, matching size().
  EXPECT_EQ(d.size(), 4 + 1 + 2 + 4 + 8 + 8 + 5 + 4 + 4u);
}

TEST(Archive, RoundTrips) {
  auto w = Archive::Writer();
  Sample s;
  s.Serialize(w);
  auto r = Archive::Reader(w.data);
  Sample t;
  t.a = 0;
  t.b = 0;
  t.c = 0;
  t.d = 0;
  t.blob.clear();
  t.after = 0;
  t.Serialize(r);
  EXPECT_TRUE(r.Ok());
  // Ok() alone would not show leftover bytes; the position proves the whole stream was used.
  EXPECT_EQ(r.pos, w.data.size());
  EXPECT_EQ(t.a, s.a);
  EXPECT_EQ(t.d, s.d);
  EXPECT_EQ(t.blob, s.blob);
  EXPECT_EQ(t.after, s.after);
}

TEST(Archive, ShortReadClearsOkAndLeavesValueAndPosition) {
  auto r = Archive::Reader({1, 2, 3});
  uint32_t v = 0xDEADBEEF;
  r.Value(v);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(v, 0xDEADBEEFu);
  EXPECT_EQ(r.pos, 0u);
  uint16_t w = 0;
  r.Value(w);  // reading goes on: a value that fits is still read
  EXPECT_EQ(w, 0x0201);
  EXPECT_EQ(r.pos, 2u);
}

TEST(Archive, TagMismatchClearsOkAndReadingGoesOn) {
  auto w = Archive::Writer();
  w.Tag(MakeTag("SH2 "));
  uint32_t x = 42;
  w.Value(x);
  auto r = Archive::Reader(w.data);
  r.Tag(MakeTag("M68K"));
  EXPECT_FALSE(r.Ok());
  uint32_t y = 0;
  r.Value(y);
  EXPECT_EQ(y, 42u);
}

TEST(Archive, BytesWithTooLongLengthLeavesVector) {
  auto w = Archive::Writer();
  std::vector<uint8_t> blob(10, 9);
  w.Bytes(blob);
  // The stored length still says 10 but only 9 bytes follow it.
  w.data.resize(w.data.size() - 1);
  auto r = Archive::Reader(w.data);
  std::vector<uint8_t> out{7};
  r.Bytes(out);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(out, std::vector<uint8_t>{7});
  // The 8-byte length was readable, yet the position goes back to before it, so a refused block
  // consumes nothing.
  EXPECT_EQ(r.pos, 0u);
}

TEST(Archive, FixedBytesRefusesAnotherLength) {
  auto w = Archive::Writer();
  std::vector<uint8_t> small(8, 1);
  w.Bytes(small);
  auto r = Archive::Reader(w.data);
  std::vector<uint8_t> memory(16, 0);
  const uint8_t* before = memory.data();
  r.FixedBytes(memory);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(memory.size(), 16u);
  // Same address as before: the refusal did not reallocate, so pointers into the memory stay good.
  EXPECT_EQ(memory.data(), before);
  EXPECT_EQ(memory[0], 0);
}

// Every truncation of a written stream reads without running past the end and ends with ok clear.
TEST(Archive, TruncationsNeverReadOutOfBounds) {
  auto w = Archive::Writer();
  Sample s;
  s.blob.assign(300, 0x5A);
  s.Serialize(w);
  // A fixed seed gives the same damaged streams on each run, so a failing cut can be repeated.
  std::mt19937 rng(1);
  for (size_t cut = 0; cut < w.data.size(); ++cut) {
    std::vector<uint8_t> bytes(w.data.begin(), w.data.begin() + long(cut));
    // Damage may hit the blob length and make it smaller, so that the later reads fit after all.
    // The closing tag is then read from blob bytes, such as 0x5A5A5A5A, and the mismatch still
    // clears Ok().
    if (cut > 8 && rng() % 2) bytes[rng() % cut] ^= uint8_t(rng());
    auto r = Archive::Reader(bytes);
    Sample t;
    t.Serialize(r);
    EXPECT_FALSE(r.Ok()) << cut;
    EXPECT_LE(r.pos, bytes.size());
    // Reading the bytes where they lie stops at the same place with the same values.
    auto view = Archive::ReaderOf(bytes.data(), bytes.size());
    // Starts from the same defaults as t, so fields that neither reader reached still compare
    // equal.
    Sample u;
    u.Serialize(view);
    EXPECT_FALSE(view.Ok()) << cut;
    EXPECT_EQ(view.pos, r.pos) << cut;
    EXPECT_EQ(view.Remaining(), r.Remaining()) << cut;
    EXPECT_TRUE(u.a == t.a && u.b == t.b && u.c == t.c && u.d == t.d && u.blob == t.blob && u.after == t.after)
        << cut;
  }
}

TEST(Archive, ReaderOfTheCallersBytesRoundTrips) {
  auto w = Archive::Writer();
  Sample s;
  s.blob.assign(70, 0x3C);
  s.Serialize(w);
  // This reader points into w.data, so w must stay alive and unchanged while r is in use.
  auto r = Archive::ReaderOf(w.data.data(), w.data.size());
  Sample t;
  t.blob.clear();
  t.after = 0;
  t.Serialize(r);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(t.blob, s.blob);
  EXPECT_EQ(t.after, s.after);
  EXPECT_TRUE(r.data.empty());  // nothing was copied
}

// A writer over old bytes gives the plain writer's stream whatever the old bytes were: none,
// fewer, as many or more, with blocks large enough to bypass the caches at every alignment.
TEST(Archive, WriterOverOldBytesWritesThePlainStream) {
  std::mt19937 rng(7);
  auto write = [](Archive& ar, size_t shift) {
    std::vector<uint8_t> lead(shift, 0x77);
    // The leading block pushes all that follows along by shift bytes; 16 shifts cover every offset
    // within 16 bytes.
    ar.Bytes(lead);
    for (size_t size : {size_t(1) << 16, (size_t(1) << 17) + 13, size_t(5), size_t(0)}) {
      std::vector<uint8_t> block(size);
      for (size_t i = 0; i < size; ++i) block[i] = uint8_t(i * 31 + size);
      ar.Bytes(block);
      ar.Zeros(size % 7);
      uint16_t v = uint16_t(size);
      ar.Value(v);
    }
    const std::vector<uint8_t> constant(70000, 0xC3);
    ar.WriteBytes(constant);
    ar.Tag(0x454E4453);
  };
  for (size_t shift = 0; shift < 16; ++shift) {
    auto plain = Archive::Writer();
    write(plain, shift);
    const size_t n = plain.data.size();
    // The sizes around n test the edges: n - 1 runs out of old bytes on the last one, n fits
    // exactly and n + 1 leaves one over.
    for (size_t oldSize : {size_t(0), size_t(1), n / 2, n - 1, n, n + 1, 2 * n}) {
      std::vector<uint8_t> old(oldSize);
      for (uint8_t& b : old) b = uint8_t(rng());
      auto over = Archive::WriterOver(std::move(old));
      write(over, shift);
      // The data is compared only after Finish: with 2 * n old bytes, the n surplus ones must be
      // gone by then.
      over.Finish();
      ASSERT_EQ(over.data, plain.data) << "shift " << shift << ", old bytes " << oldSize;
      // Finished, it writes on at the end like the plain writer.
      uint32_t more = 0x01020304;
      over.Value(more);
      EXPECT_EQ(over.data.size(), n + 4);
    }
  }
}

TEST(Archive, ZerosAreWrittenAndSteppedOver) {
  auto w = Archive::Writer();
  uint8_t one = 1;
  w.Value(one);
  w.Zeros(5);
  w.Value(one);
  EXPECT_EQ(w.data, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 1}));
  auto r = Archive::Reader(w.data);
  uint8_t a = 0, b = 0;
  r.Value(a);
  r.Zeros(5);
  r.Value(b);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(b, 1);
  // All 7 bytes are used up, so stepping over even one more fails and leaves the position at 7.
  r.Zeros(1);
  EXPECT_FALSE(r.Ok()) << "stepping past the end";
  EXPECT_EQ(r.pos, 7u);
}
