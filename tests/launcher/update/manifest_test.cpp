/*
 * Checks how the updater turns the text of a release manifest into a record of version, archive,
 * top folder and files. Small helpers build a valid format 2 text, and the tests change pieces of
 * it to see which rule refuses it. One test reads good texts field by field, a table holds the
 * accepted and refused forms, and the last test looks at what a refused text leaves in the record.
 */
#include "launcher/update/manifest.h"

#include <gtest/gtest.h>

#include <string>

using launcher::Updater;

namespace {

// 64 lowercase hex digits, the form a digest must have. It contains both "a" and "f", which the
// refusal rows turn into capitals.
const std::string D = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A format 2 manifest with the given file lines; its archive and top lines may be replaced.
std::string Format2(const std::string& files, const std::string& archive = "archive " + D + " 1234 kestrune.zip",
                    const std::string& top = "top kestrune") {
  // The files argument must bring its own line ends, while archive and top get theirs here. Rows
  // that use Replace depend on the exact header and version text.
  return "recomp-update 2\nversion 0.4.1\n" + archive + "\n" + top + "\n" + files;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text; otherwise replacing "\n" with "\r\n" would find
  // its own result again and never end.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(manifest, ReadsBothFormats) {
  Updater::Manifest m;
  // Comments and blank lines may come before the header, and tabs may separate fields as well as
  // spaces.
  ASSERT_TRUE(Updater::parse_manifest(
      "# made by the release script\n\n" +
          Format2("file " + D + " 10 x kestrune-launcher\nfile " + D + "\t20 \t - data/a b.txt  \n# end\n"),
      m));
  EXPECT_EQ(m.version, "0.4.1");
  EXPECT_EQ(m.archive, "kestrune.zip");
  EXPECT_EQ(m.archive_sha256, D);
  EXPECT_EQ(m.archive_size, 1234u);
  EXPECT_EQ(m.top, "kestrune");
  ASSERT_EQ(m.files.size(), 2u);
  EXPECT_EQ(m.files[0].path, "kestrune-launcher");
  EXPECT_EQ(m.files[0].size, 10u);
  EXPECT_TRUE(m.files[0].executable);
  EXPECT_EQ(m.files[1].path, "data/a b.txt  ") << "the rest of the line is the path, spaces and all";
  EXPECT_EQ(m.files[1].sha256, D);
  EXPECT_FALSE(m.files[1].executable);

  // The record still holds the format 2 result, so the empty archive and top show that parsing
  // clears it first. The 7 is the extra number that format 1 has between size and flag.
  ASSERT_TRUE(Updater::parse_manifest("recomp-update 1\nversion 0.4.0\nfile " + D + " 10 7 - lib/x.so\n", m));
  EXPECT_EQ(m.version, "0.4.0");
  EXPECT_TRUE(m.archive.empty() && m.top.empty());
  ASSERT_EQ(m.files.size(), 1u);
  EXPECT_EQ(m.files[0].path, "lib/x.so");

  // The largest 64-bit size must survive unchanged; one more, ending in 616, is refused in the
  // table below.
  const std::string lf = Format2("file " + D + " 18446744073709551615 x a\n");
  Updater::Manifest crlf;
  ASSERT_TRUE(Updater::parse_manifest(lf, m));
  ASSERT_TRUE(Updater::parse_manifest(Replace(lf, "\n", "\r\n"), crlf));
  EXPECT_EQ(m.files.at(0).size, UINT64_MAX);
  // With the carriage return left on the line, this path would be "a\r".
  EXPECT_EQ(crlf.files.at(0).path, "a");
  EXPECT_EQ(crlf.top, "kestrune");
  EXPECT_EQ(crlf.archive, "kestrune.zip");
}

// A digest one digit short, one digit long or with a capital letter is refused, for files and for
// the archive alike where tested. Sizes are plain decimal: "10x", "-1" and a value past 64 bits
// fail. The header must match exactly, so even a trailing space or "02" is refused.
TEST(manifest, AcceptsAndRefuses) {
  const std::string file = "file " + D + " 10 x kestrune-launcher\n";
  struct Case {
    std::string text;
    bool ok;
  };
  // Paths may not have empty, "." or ".." parts, a slash at either end, a colon, a backslash or a
  // zero byte, but a name such as ".hidden" is fine. The zero byte row passes its length of 8,
  // since the literal would otherwise end after "..". A path listed twice is refused even when
  // size and flag differ.
  const Case cases[] = {
      {Format2(file), true},
      {Format2("file " + D + " 1 - .hidden/file\n"), true},
      {"\n# before the header\n" + Format2(file), true},
      {"version 0.4.1\n" + file + "recomp-update 1\n", true},  // before a header, no unused number
      {"archive " + D + " 1 a.zip\nrecomp-update 2\nversion 1\ntop t\n" + file, false},
      {"top t\nrecomp-update 1\nversion 1\n" + file, false},
      {"version 0.4.1\n" + file, false},
      {Replace(Format2(file), "recomp-update 2", "recomp-update 2 "), false},
      {Replace(Format2(file), "recomp-update 2", "recomp-update 3"), false},
      {Replace(Format2(file), "recomp-update 2", "recomp-update 02"), false},
      {"recomp-update 1\nversion 1\narchive " + D + " 1 a.zip\n" + file, false},
      {"recomp-update 1\nversion 1\ntop t\n" + file, false},
      {"recomp-update 1\nversion 1\n" + file, false},            // format 1 needs the unused number
      {Format2("file " + D + " 10 7 x kestrune-launcher\n"), false},  // format 2 has none
      {"recomp-update 1\nversion 1\nfile " + D + " 10 x7 - a\n", false},
      {Format2("file " + Replace(D, "a", "A") + " 10 x a\n"), false},
      {Format2("file " + D.substr(1) + " 10 x a\n"), false},
      {Format2("file " + D + "0 10 x a\n"), false},
      {Format2(file, "archive " + Replace(D, "f", "F") + " 1 a.zip"), false},
      {Format2(file, "archive " + D + "0 1 a.zip"), false},
      {Format2("file " + D + " 10 xx a\n"), false},
      {Format2("file " + D + " 10 X a\n"), false},
      {Format2("file " + D + " 10 x\n"), false},
      {Format2("file " + D + " 10x x a\n"), false},
      {Format2("file " + D + " -1 x a\n"), false},
      {Format2("file " + D + " 18446744073709551616 x a\n"), false},
      {Format2("file " + D + " 10 x a//b\n"), false},
      {Format2("file " + D + " 10 x ./a\n"), false},
      {Format2("file " + D + " 10 x a/../b\n"), false},
      {Format2("file " + D + " 10 x ..\n"), false},
      {Format2("file " + D + " 10 x /a\n"), false},
      {Format2("file " + D + " 10 x a/\n"), false},
      {Format2("file " + D + " 10 x c:a\n"), false},
      {Format2("file " + D + " 10 x a\\b\n"), false},
      {Format2("file " + D + " 10 x " + std::string("..\0/evil", 8) + "\n"), false},
      {Format2(file + "file " + D + " 99 - kestrune-launcher\n"), false},
      {Format2(file, "archive " + D + " 1 kestrune.zip", "top a/b"), false},
      {Format2(file, "archive " + D + " 1 kestrune.zip", "top .."), false},
      {Format2(file, "archive " + D + " 1 dl/kestrune.zip"), false},
      {Format2(file, "archive " + D + " 1"), false},
      {Format2(file, "archive " + D + " 1 a.zip", "# no top"), false},
      {Format2(file, "# no archive"), false},
      {Replace(Format2(file), "version 0.4.1", "version "), false},
      {Format2(""), false},
      {Format2(file + "hello\n"), false},
      {Format2(file + " file " + D + " 1 x b\n"), false},
  };
  for (const Case& c : cases) {
    Updater::Manifest m;
    EXPECT_EQ(Updater::parse_manifest(c.text, m), c.ok) << c.text;
  }
}

TEST(manifest, ARefusedTextKeepsWhatCameBefore) {
  Updater::Manifest m;
  m.files.push_back({D, "stale", 1, false});
  // Parsing stops at "bad line" with version and first file already stored, so a filled record
  // proves nothing and the returned bool has to be checked.
  EXPECT_FALSE(Updater::parse_manifest("recomp-update 2\nversion 0.4.1\nfile " + D + " 5 - a\nbad line\nfile " + D +
                                           " 6 - b\n",
                                       m));
  EXPECT_EQ(m.version, "0.4.1");
  ASSERT_EQ(m.files.size(), 1u) << "the record was emptied first and the lines after the bad one ignored";
  EXPECT_EQ(m.files[0].path, "a");
}
