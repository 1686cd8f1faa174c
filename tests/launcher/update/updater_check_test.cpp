// The release check: which release counts, what the check tells the player, and which addresses
// reach the HTTP client in which words.
#include <gtest/gtest.h>

#include "launcher/update/updater.h"
#include "shared/i18n/i18n.h"
#include "tests/launcher/update/release_fixture.h"
#include "tests/support/https_file_server.h"

using namespace update_test;
using State = Updater::State;

namespace {

// The path is the program name the tests give to Updater, so a manifest listing it with other
// bytes makes the running program count as a file to change.
const ListedFile kLauncher{"kestrune-launcher", "the running launcher", true};
const ListedFile kSame{"data/a.txt", "unchanged"};

// A launcher folder holding kLauncher and kSame, and a folder of release files beside it.
struct Installed {
  // Declared first because members are built in this order, and root and releases both take their
  // path from it.
  Scratch scratch;
  fs::path root = scratch.path() / "app";
  fs::path releases = scratch.path() / "releases";

  Installed() {
    WriteFile(root / kLauncher.path, kLauncher.bytes);
    WriteFile(root / kSame.path, kSame.bytes);
    fs::create_directories(releases);
  }
  std::string url(const std::string& name) const { return "file://" + (releases / name).string(); }
  std::string publish(const std::string& name, const std::string& text) const {
    WriteFile(releases / name, text);
    return url(name);
  }
};

// Checks against a releases list with RECOMP_UPDATE_RELEASES naming it.
Updater::Status CheckAgainst(const Installed& installed, const std::string& releases_json) {
  // Declared ahead of the updater and so destroyed after it: the variable names this list for as
  // long as the updater lives.
  const Variable releases("RECOMP_UPDATE_RELEASES", installed.publish("releases.json", releases_json).c_str());
  Watcher watcher;
  // The updater takes the callback at construction, so the watcher must exist first, and watch()
  // can be given the updater only afterwards. On return the updater is destroyed before the
  // watcher its callback came from.
  Updater updater(installed.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
  watcher.watch(updater);
  return CheckOnce(updater, watcher);
}

}  // namespace

// The last three lists hold a version above 0.4.0 that is passed over because it has no file list
// for this platform, is a draft or is a prerelease. That counts as up to date, not as a failure.
TEST(updater_check, up_to_date) {
  const Installed installed;
  // Says 2.0.0, while no_asset lists it under the tag 1.0.0. If that release were counted by
  // mistake, the disagreement would end the check in failed, so the mistake would show.
  const std::string newer = installed.publish("new.txt", ManifestText("2.0.0", {kLauncher}, "k.zip", std::string(64, 'a'), 10));
  const std::string same = installed.publish("same.txt", ManifestText("0.4.0", {kLauncher}));
  const std::vector<Release> no_asset = {{"1.0.0", newer, false, false, "update-macos.txt"}, {"v0.4.0", same}};
  const std::vector<Release> only_draft = {{"2.0.0", newer, true}, {"0.4.0", same}};
  const std::vector<Release> only_prerelease = {{"2.0.0", newer, false, true}};
  for (const std::string& json : {std::string("[]"), ReleasesJson({}), ReleasesJson(no_asset), ReleasesJson(only_draft),
                                  ReleasesJson(only_prerelease)}) {
    const Updater::Status status = CheckAgainst(installed, json);
    EXPECT_EQ(status.state, State::up_to_date) << json;
    EXPECT_EQ(status.message, "This is the newest version.") << json;
    EXPECT_EQ(status.version, "") << json;
  }
}

// The prerelease comes first and has the higher number, so taking the first entry or the highest
// version without looking at its flag would offer 2.0.0-rc.1 in place of 1.0.0.
TEST(updater_check, available) {
  const Installed installed;
  // Same path as kLauncher with other bytes, so it has to be replaced. data/new.txt is absent from
  // the folder and kSame matches it, which makes two files to change out of three listed.
  const ListedFile changed{"kestrune-launcher", "the new launcher", true};
  const ListedFile added{"data/new.txt", "a file the old version lacked"};
  const std::string manifest = installed.publish(
      "update-linux.txt", ManifestText("1.0.0", {changed, kSame, added}, "kestrune.zip", std::string(64, 'b'), 1000000));
  const std::string prerelease =
      installed.publish("pre.txt", ManifestText("2.0.0-rc.1", {changed}, "k.zip", std::string(64, 'c'), 5));
  const Updater::Status status =
      CheckAgainst(installed, ReleasesJson({{"2.0.0-rc.1", prerelease, false, true}, {"V1.0.0", manifest}}));
  EXPECT_EQ(status.state, State::available) << status.message;
  EXPECT_EQ(status.message, "You have 0.4.0. The download is 1.0 MB; 2 files change.");
  EXPECT_EQ(status.version, "1.0.0");
  EXPECT_EQ(status.page, "https://example.org/r/V1.0.0");
  EXPECT_EQ(status.download, "");

  // Every file already as listed: nothing changes, in the plural.
  const std::string current = installed.publish(
      "current.txt", ManifestText("1.0.0", {kLauncher, kSame}, "kestrune.zip", std::string(64, 'b'), 999999));
  // One byte below a megabyte is rounded up to whole kilobytes, so 999999 reads 1000 KB and not
  // 1.0 MB. The message is still the offer, since the version is newer.
  const Updater::Status none = CheckAgainst(installed, ReleasesJson({{"1.0.0", current}}));
  EXPECT_EQ(none.message, "You have 0.4.0. The download is 1000 KB; 0 files change.");
}

// The manifest has to list the program the updater was made for; a matching kSame does not make up
// for other-launcher standing in its place. Version and page are filled in all the same, because
// the player is sent to the releases page.
TEST(updater_check, cannot_update) {
  const Installed installed;
  const std::string manifest = installed.publish(
      "update-linux.txt", ManifestText("1.0.0", {{"other-launcher", "x"}, kSame}, "kestrune.zip", std::string(64, 'b'), 10));
  const Updater::Status status = CheckAgainst(installed, ReleasesJson({{"1.0.0", manifest}}));
  EXPECT_EQ(status.state, State::cannot_update);
  EXPECT_EQ(status.message,
            "This copy (0.4.0) is not one from a release's download, so it can't update itself: download the new "
            "version from the releases page.");
  EXPECT_EQ(status.version, "1.0.0");
  EXPECT_EQ(status.page, "https://example.org/r/1.0.0");
}

// Two stages fail in different words. An answer that is not a list of releases leaves no version
// to name; once a release is chosen, the message gives its version and what went wrong with its
// file list.
TEST(updater_check, failed) {
  const Installed installed;
  const std::string format1 = installed.publish("one.txt", "recomp-update 1\nversion 1.0.0\nfile " +
                                                               std::string(64, 'a') + " 3 0 x kestrune-launcher\n");
  const std::string other_version = installed.publish(
      "other.txt", ManifestText("1.0.1", {kLauncher}, "kestrune.zip", std::string(64, 'b'), 10));
  const std::string unreadable = "Couldn't check for a new version: GitHub's answer could not be read.";
  const std::string no_list = "Version 1.0.0 is out, but its list of files could not be read.";
  // The readable lists fail on their manifest: one refused for its text, one saying 1.0.1 under
  // the tag 1.0.0, one missing, where 37 is curl's code for a file it couldn't read. In the last
  // case the JSON holds an escaped quote, which decodes to a plain quote in the address.
  const std::pair<std::string, std::string> cases[] = {
      {"", unreadable},
      {"[{\"tag_name\": \"1.0.0\"", unreadable},
      {"{\"releases\": []}", unreadable},
      {ReleasesJson({{"1.0.0", format1}}), no_list},
      {ReleasesJson({{"1.0.0", other_version}}), no_list},
      {ReleasesJson({{"1.0.0", installed.url("missing.txt")}}),
       "Version 1.0.0 is out, but its list of files couldn't be downloaded: the download failed (curl 37)."},
      {ReleasesJson({{"1.0.0", "http://example.org/update-macos.txt"}}),
       "Version 1.0.0 is out, but its list of files couldn't be downloaded: the launcher does not fetch from that "
       "address."},
      {ReleasesJson({{"1.0.0", "https://example.org/\\\"update-macos.txt"}}),
       "Version 1.0.0 is out, but its list of files couldn't be downloaded: the launcher does not fetch from that "
       "address."},
  };
  for (const auto& [json, message] : cases) {
    const Updater::Status status = CheckAgainst(installed, json);
    EXPECT_EQ(status.state, State::failed) << json;
    EXPECT_EQ(status.message, message) << json;
  }
}

// What the check found is kept in English and shown in the language of the moment, values and the
// client's reason included: a change of language changes the line at once.
TEST(updater_check, the_shown_line_follows_the_language) {
  const Installed installed;
  const std::string format1 = installed.publish("one.txt", "recomp-update 1\nversion 1.0.0\n");
  const Updater::Status unread = CheckAgainst(installed, ReleasesJson({{"1.0.0", format1}}));
  // Built by hand, since code 6, a host name that did not resolve, depends on the network. Format
  // and values are kept apart so that the sentence and the reason can each be translated.
  Updater::Status offline;
  offline.format = "Couldn't check for a new version: {}.";
  offline.values = {{Updater::failure_reason(6), true}};
  const struct {
    const char* language;
    std::string unread, offline;
  } cases[] = {
      {"es", "Ha salido la versión 1.0.0, pero no se pudo leer su lista de archivos.",
       "No se pudo buscar una versión nueva: no hay conexión a internet (o a GitHub)."},
      {"pt-BR", "A versão 1.0.0 saiu, mas a lista de arquivos dela não pôde ser lida.",
       "Não foi possível procurar uma nova versão: sem conexão com a internet (ou com o GitHub)."},
      {"en", "Version 1.0.0 is out, but its list of files could not be read.",
       "Couldn't check for a new version: no connection to the internet (or to GitHub)."},
  };
  for (const auto& c : cases) {
    recomp::i18n::SetLanguage(c.language);
    EXPECT_EQ(Updater::shown_message(unread), c.unread) << c.language;
    EXPECT_EQ(Updater::shown_message(offline), c.offline) << c.language;
  }
  // The language is shared by the whole program and other tests compare English text, so it is put
  // back.
  recomp::i18n::SetLanguage("en");
}

// Local files are for a local releases list only: without RECOMP_UPDATE_RELEASES a "file://"
// address is refused before the client runs, and says so.
TEST(updater_check, file_addresses_need_the_variable) {
  const Installed installed;
  const Variable none("RECOMP_UPDATE_RELEASES", nullptr);
  // The file exists at the path the updater would ask for under the base address given below, so a
  // refusal cannot be confused with a missing file.
  const std::string releases = installed.publish("repos/owner/kestrune/releases", "[]");
  // Filled beforehand to show that a refused fetch empties the caller's text.
  std::string body = "left over";
  EXPECT_EQ(Updater::fetch_text(installed.url("repos/owner/kestrune/releases"), body), Updater::kAddressRefused);
  EXPECT_EQ(body, "");

  Watcher watcher;
  // The last argument is the base address the releases are asked from. With a local folder there,
  // the check meets the same refusal as the direct fetch.
  Updater updater(installed.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback(),
                  "file://" + installed.releases.string());
  watcher.watch(updater);
  const Updater::Status status = CheckOnce(updater, watcher);
  EXPECT_EQ(status.state, State::failed);
  EXPECT_EQ(status.message, "Couldn't check for a new version: the launcher does not fetch from that address.");

  const Variable local("RECOMP_UPDATE_RELEASES", "");
  EXPECT_EQ(Updater::fetch_text(releases, body), 0);
  EXPECT_EQ(body, "[]");
}

TEST(updater_check, addresses_and_client_words) {
  // An address becomes an argument of curl, so more than the scheme is tested: -o/tmp/x would look
  // like an option, and white space, line breaks and quotes are refused even behind https.
  const std::pair<const char*, bool> addresses[] = {
      {"https://example.org/a.txt", true},   {"http://example.org/a.txt", false},
      {"file:///tmp/a.txt", false},          {"-o/tmp/x", false},
      {"https://example.org/a b", false},    {"https://example.org/a\tb", false},
      {"https://example.org/a\nb", false},   {"https://example.org/a\rb", false},
      {"https://example.org/\"", false},     {"https://example.org/'", false},
      {"", false},
  };
  {
    const Variable none("RECOMP_UPDATE_RELEASES", nullptr);
    for (const auto& [address, allowed] : addresses) EXPECT_EQ(Updater::address_allowed(address), allowed) << address;
    // Compared as a whole list, so an option added, dropped or moved fails here. -f makes curl end
    // with code 22 on an HTTP error instead of handing over the error page, and --globoff keeps
    // brackets and braces in an address from being expanded.
    EXPECT_EQ(Updater::fetch_arguments("https://h/x"),
              (std::vector<std::string>{"-fsSL", "--connect-timeout", "15", "--max-time", "60", "-H",
                                        "Accept: application/vnd.github+json", "-A", "recomp-launcher", "--proto",
                                        "=https", "--proto-redir", "=https", "--globoff", "--url", "https://h/x"}));
    // Unlike a fetch, which must finish within 60 seconds, a large archive has no limit on its
    // total time. It is given up when it stays below 1024 bytes a second for 60 seconds, and
    // passing errors are retried twice.
    EXPECT_EQ(Updater::download_arguments("https://h/x", "/tmp/d.zip"),
              (std::vector<std::string>{"-fsSL", "--connect-timeout", "15", "--speed-limit", "1024", "--speed-time",
                                        "60", "--retry", "2", "-A", "recomp-launcher", "-o", "/tmp/d.zip", "--proto",
                                        "=https", "--proto-redir", "=https", "--globoff", "--url", "https://h/x"}));
  }
  const Variable local("RECOMP_UPDATE_RELEASES", "");
  EXPECT_TRUE(Updater::address_allowed("file:///tmp/a.txt"));
  EXPECT_FALSE(Updater::address_allowed("file:///tmp/a b.txt"));
  const std::vector<std::string> words = Updater::fetch_arguments("file:///x");
  // The variable adds file to --proto, which governs the first address, while --proto-redir keeps
  // https alone, so a redirect cannot lead to a local file.
  EXPECT_EQ(std::vector<std::string>(words.end() - 7, words.end()),
            (std::vector<std::string>{"--proto", "=https,file", "--proto-redir", "=https", "--globoff", "--url",
                                      "file:///x"}));
}

TEST(updater_check, texts) {
  // Units are decimal and kilobytes are rounded up: 1000 bytes is 1 KB, 1001 is 2 KB. From 1000000
  // on there is one decimal place, so 25600000 reads 25.6 MB.
  const std::pair<uint64_t, const char*> sizes[] = {
      {999999, "1000 KB"}, {1000000, "1.0 MB"}, {1, "1 KB"}, {0, "0 KB"}, {1000, "1 KB"}, {1001, "2 KB"}, {25600000, "25.6 MB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(Updater::size_text(bytes), text) << bytes;
  // These are curl's exit codes, except -1 for a client that did not start and kAddressRefused for
  // an address turned down before the client runs. A code without a sentence of its own, such as
  // 35, is shown as a number.
  const std::pair<int, const char*> reasons[] = {
      {-1, "curl, which downloads the update, could not be started"},
      {6, "no connection to the internet (or to GitHub)"},
      {7, "no connection to the internet (or to GitHub)"},
      {22, "the file was not found on the server"},
      {Updater::kAddressRefused, "the launcher does not fetch from that address"},
      {28, "the connection timed out"},
      {35, "the download failed (curl 35)"},
  };
  for (const auto& [code, text] : reasons) EXPECT_EQ(Updater::failure_reason(code), text) << code;
  EXPECT_EQ(Updater::platform(), "linux");
}

// Over HTTPS an error answer reads as a missing file, and a redirect may lead nowhere but HTTPS.
TEST(updater_check, https_answers) {
  const Installed installed;
  WriteFile(installed.scratch.path() / "secret.txt", "not for the client");
  HttpsFileServer server(installed.releases,
                         {0, {{"/away", "file://" + (installed.scratch.path() / "secret.txt").string()}}});
  ASSERT_TRUE(server.running());
  const Variable trust("CURL_CA_BUNDLE", server.certificate().c_str());
  // Written after the server has started, because the list holds its address. Nothing is published
  // under /missing, so the file list gets an error answer, which -f turns into code 22.
  installed.publish("releases.json", ReleasesJson({{"1.0.0", server.address("/missing/update-linux.txt")}}));
  const Variable releases("RECOMP_UPDATE_RELEASES", server.address("/releases.json").c_str());

  Watcher watcher;
  Updater updater(installed.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
  watcher.watch(updater);
  const Updater::Status status = CheckOnce(updater, watcher);
  EXPECT_EQ(status.message,
            "Version 1.0.0 is out, but its list of files couldn't be downloaded: the file was not found on the server.");

  std::string body;
  // RECOMP_UPDATE_RELEASES is set here, so a file address would be admitted for a direct fetch.
  // The redirect fails all the same, and the next fetch shows that server and certificate work.
  EXPECT_NE(Updater::fetch_text(server.address("/away"), body), 0);
  EXPECT_EQ(body.find("not for the client"), std::string::npos);
  EXPECT_EQ(Updater::fetch_text(server.address("/releases.json"), body), 0);
  EXPECT_EQ(body.substr(0, 2), "[{");
}

// A second check while one runs does nothing; a check may run again once the first has ended.
TEST(updater_check, one_check_at_a_time) {
  const Installed installed;
  const Variable releases("RECOMP_UPDATE_RELEASES", installed.publish("releases.json", "[]").c_str());
  // Outlives the updater, which ends with the inner block, so the reports are counted when no
  // updater is left to add one.
  Watcher watcher;
  {
    Updater updater(installed.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
    watcher.watch(updater);
    EXPECT_EQ(updater.status().state, State::idle);
    EXPECT_FALSE(updater.busy());
    updater.check();
    updater.check();
    ASSERT_TRUE(watcher.wait_until_idle());
    EXPECT_EQ(CheckOnce(updater, watcher).state, State::up_to_date);
  }
  // Each check reports "checking", its end, and the end of its work: two checks, not three.
  EXPECT_EQ(watcher.seen().size(), 6u);
}

// The root is the application bundle around Contents/MacOS, and a staging folder left there by an
// interrupted install is gone once an updater is made.
TEST(updater_check, root_and_leftovers) {
  const Scratch scratch;
  const fs::path bundle = scratch.path() / "Kestrune.app";
  // Removed by the first case already. The second case meets a bundle without a staging folder,
  // and the constructor has to accept that as well.
  WriteFile(bundle / ".update" / "old" / "0", "left behind");
  WriteFile(scratch.path() / "plain" / ".update" / "new" / "x", "left behind");
  // The bundle is recognised by Contents and MacOS together: the last folder is called MacOS but
  // has no Contents above it, so it is its own root.
  const std::pair<fs::path, fs::path> cases[] = {
      {bundle / "Contents" / "MacOS" / "", bundle},
      {bundle / "Contents" / "MacOS", bundle},
      {scratch.path() / "plain" / "", scratch.path() / "plain"},
      {scratch.path() / "MacOS", scratch.path() / "MacOS"},
  };
  for (const auto& [folder, root] : cases) {
    const Updater updater(folder, "kestrune-launcher", "0.4.0", "owner/kestrune", nullptr);
    EXPECT_EQ(updater.root_folder(), root) << folder;
    EXPECT_FALSE(fs::exists(root / ".update")) << folder;
  }
}

// A release's name is written by whoever publishes it: the card shows it cut and cleaned.
TEST(updater_check, release_names_are_shown_cut_and_cleaned) {
  const Installed installed;
  const std::string box = "\xEF\xBF\xBD";
  const std::string failed = " is out, but its list of files couldn't be downloaded: the download failed (curl 37).";
  // The first tag ends in a byte that is not valid UTF-8 and is replaced by U+FFFD. The second
  // carries JSON escapes for two control characters, which are dropped while the printable [2J
  // stays. The third has over a million digits: the version is cut to 32 characters, and the
  // message to 1024 bytes, which keeps 1012 nines after "Version 9.9." and loses the reason.
  const struct {
    std::string tag;
    std::string version;
    std::string message;
  } cases[] = {
      {"9.9.9\xff", "9.9.9" + box, "Version 9.9.9" + box + failed},
      {"9.9.9\\u001b[2J\\u0007", "9.9.9[2J", "Version 9.9.9[2J" + failed},
      {"9.9." + std::string(1 << 20, '9'), "9.9." + std::string(28, '9'),
       ("Version 9.9." + std::string(1 << 20, '9')).substr(0, 1024)},
  };
  for (const auto& c : cases) {
    const Updater::Status status = CheckAgainst(installed, ReleasesJson({{c.tag, installed.url("missing.txt")}}));
    EXPECT_EQ(status.state, State::failed) << c.tag.substr(0, 20);
    EXPECT_EQ(status.version, c.version) << c.tag.substr(0, 20);
    EXPECT_EQ(status.message, c.message) << c.tag.substr(0, 20);
  }
}
