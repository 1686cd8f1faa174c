// Cover pictures: the names, addresses and files of covers, one download through the HTTP client
// against loopback servers, the worker over the test library, and the covers folder's list.
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "launcher/library/covers.h"
#include "launcher/pages/covers_card.h"
#include "shared/i18n/i18n.h"
#include "tests/launcher/fake_library.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/small_png.h"

namespace fs = std::filesystem;
using launchertest::FakeLibrary;
using launchertest::read_text;
using launchertest::write_text;
using Strings = std::vector<std::string>;

namespace {

// Content-Length is taken from the body, so it stays right for the binary picture too. The reason
// word is "X" for every code.
std::string answer(int code, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string png_bytes() { return std::string(testsupport::kSmallPng.begin(), testsupport::kSmallPng.end()); }

// Serves "/covers/NAME.png": names holding "Japan" or "fine" are pictures, "page" a web page, "down" a
// server error; anything else is not there.
std::string cover_answer(const std::string& request) {
  // Only the request line is searched, up to its "\r", so a header cannot pick the answer by
  // chance. The names are still readable there, since encoding changes spaces and brackets but not
  // letters.
  const std::string line = request.substr(0, request.find('\r'));
  if (line.find("Japan") != std::string::npos || line.find("fine") != std::string::npos) return answer(200, png_bytes());
  if (line.find("page") != std::string::npos) return answer(200, "<html>no picture here</html>");
  if (line.find("down") != std::string::npos) return answer(500, "down");
  return answer(404, "missing");
}

// A folder that cannot be read also gives false, so this only means something for a folder known
// to exist.
bool left_parts(const fs::path& folder) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".part") return true;
  }
  return false;
}

// Waits for the worker to clear its flag, then runs covers_step() on the test's thread, as the
// checks that follow expect. There is no time limit: a worker that never ends hangs the test.
void wait_for_covers(launcher::App& app) {
  while (app.pictures.covers_running.load()) std::this_thread::yield();
  app.covers_step();
}

}  // namespace

TEST(covers, NamesAddressesAndEncoding) {
  // Names are split at "||" and trimmed of spaces and tabs, and empty ones are dropped, so the
  // closing "||" adds no third name. A single "|" belongs to the name, as the last case shows.
  EXPECT_EQ(launcher::cover_names("  Blue Harbor ||\tNight Runner  ||"), (Strings{"Blue Harbor", "Night Runner"}));
  EXPECT_EQ(launcher::cover_names("A||||B"), (Strings{"A", "B"}));
  EXPECT_TRUE(launcher::cover_names(" \t ").empty());
  EXPECT_TRUE(launcher::cover_names("").empty());
  EXPECT_EQ(launcher::cover_names("x|y"), (Strings{"x|y"}));

  struct Case {
    const char* source;
    const char* name;
    const char* url;
  };
  // A source gets a "/" only if it lacks one, and a name is encoded whole, colons and slashes
  // included. A name that is itself an http, https or file address replaces the source, keeps its
  // slashes and gets ".png" only when missing; a last part that is nothing but ".png" still gets
  // one. The ftp name is no such address and is encoded like any other.
  const Case cases[] = {
      {"https://src.invalid/x", "Blue Harbor: Turbo", "https://src.invalid/x/Blue%20Harbor%3A%20Turbo.png"},
      {"https://src.invalid/x/", "A", "https://src.invalid/x/A.png"},
      {"", "A", "A.png"},
      {"https://unused.invalid", "https://other.invalid/pics/My Game.png", "https://other.invalid/pics/My%20Game.png"},
      {"https://unused.invalid", "http://h.invalid/a/.png", "http://h.invalid/a/.png.png"},
      {"https://unused.invalid", "file:///covers/B c", "file:///covers/B%20c.png"},
      {"https://unused.invalid", "ftp://h/x", "https://unused.invalid/ftp%3A%2F%2Fh%2Fx.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(launcher::cover_url(c.source, c.name), c.url) << c.name;
}

TEST(covers, FilesOwnAndDownloadedCovers) {
  launchertest::Scratch scratch("covers-files");
  const fs::path covers = launcher::covers_folder(scratch.dir());
  EXPECT_EQ(covers, scratch.dir() / "covers");
  // Index -1 (none chosen) and 0 share the plain name; from 1 on the suffix is the index plus one,
  // so 1 gives "-2".
  EXPECT_EQ(launcher::downloaded_cover(covers, "abc", -1), covers / "downloaded" / "abc.png");
  EXPECT_EQ(launcher::downloaded_cover(covers, "abc", 0), covers / "downloaded" / "abc.png");
  EXPECT_EQ(launcher::downloaded_cover(covers, "abc", 1), covers / "downloaded" / "abc-2.png");
  EXPECT_EQ(launcher::downloaded_cover(covers, "abc", 2), covers / "downloaded" / "abc-3.png");

  EXPECT_EQ(launcher::find_cover(covers, "abc", 2), fs::path());
  write_text(launcher::downloaded_cover(covers, "abc", 0), "first");
  write_text(launcher::downloaded_cover(covers, "abc", 1), "second");
  // A chosen cover without a file falls back to the first.
  EXPECT_EQ(launcher::find_cover(covers, "abc", 2), launcher::downloaded_cover(covers, "abc", 0));
  EXPECT_EQ(launcher::find_cover(covers, "abc", 1), launcher::downloaded_cover(covers, "abc", 1));
  // The chosen cover comes first, then the others in order. The third, index 2, has no file and is
  // left out.
  EXPECT_EQ(launcher::game_covers(covers, "abc", 1, 3),
            (std::vector<fs::path>{launcher::downloaded_cover(covers, "abc", 1),
                                   launcher::downloaded_cover(covers, "abc", 0)}));
  // A folder is no own cover; a file is, and wins over every downloaded one.
  fs::create_directories(covers / "abc.png");
  EXPECT_FALSE(launcher::own_cover(covers, "abc"));
  fs::remove(covers / "abc.png");
  write_text(covers / "abc.png", "own");
  EXPECT_TRUE(launcher::own_cover(covers, "abc"));
  EXPECT_EQ(launcher::find_cover(covers, "abc", 1), covers / "abc.png");
  EXPECT_EQ(launcher::game_covers(covers, "abc", 0, 3), (std::vector<fs::path>{covers / "abc.png"}));
}

TEST(covers, TheClientStaysOnTheAddressesSchemeAndSize) {
  const Strings words = launcher::cover_download_arguments("http://127.0.0.1:1/a.png", "/t/a.png.part");
  // Gives the word behind an option, or "" when the option is absent or the last word, so a
  // missing option fails the comparison instead of reading past the end.
  auto after = [&](const char* option) {
    auto it = std::find(words.begin(), words.end(), option);
    return it == words.end() || it + 1 == words.end() ? std::string() : *(it + 1);
  };
  // For curl the "=" means this scheme and no other. The second option says the same for
  // redirects, so an http source cannot send the client on to a file address.
  EXPECT_EQ(after("--proto"), "=http");
  EXPECT_EQ(after("--proto-redir"), "=http");
  // 16 * 1024 * 1024 bytes, or 16 MiB.
  EXPECT_EQ(after("--max-filesize"), "16777216");
  EXPECT_EQ(after("-o"), "/t/a.png.part");
  EXPECT_EQ(after("--url"), "http://127.0.0.1:1/a.png");
  EXPECT_EQ(words.back(), "http://127.0.0.1:1/a.png");
  // Looks at a fixed position, so an option added ahead of the scheme moves it and breaks this
  // line.
  EXPECT_EQ(launcher::cover_download_arguments("file:///x.png", "p")[5], "=file");
}

TEST(covers, OneDownloadFromAFileAndALoopbackServer) {
  launchertest::Scratch scratch("covers-download");
  const fs::path source = scratch / "source.png";
  write_text(source, png_bytes());
  const fs::path target = scratch / "out" / "downloaded" / "abc.png";
  // A marker text: a successful download is expected to leave the message as it was.
  std::string message = "untouched";
  // The folders "out/downloaded" do not exist yet; the download has to create them.
  EXPECT_EQ(launcher::download_cover("file://" + source.string(), target, message), launcher::cover_kept);
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(read_text(target), png_bytes());
  EXPECT_EQ(launcher::download_cover("file://" + (scratch / "none.png").string(), target, message),
            launcher::cover_failed);
  EXPECT_EQ(message, "no answer");

  testsupport::ScriptedHttpServer server;
  // Port 0 lets the system choose a free port, so Port() is read only after Start has succeeded.
  ASSERT_TRUE(server.Start(INADDR_LOOPBACK, 0, cover_answer));
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port()) + "/covers/";
  struct Case {
    const char* name;
    int result;
    const char* message;
  };
  // A 404 and a 200 that holds no PNG both count as missing, since the source did answer for that
  // name. A 500 counts as failed, which is the result that stops the worker in the next test.
  const Case cases[] = {
      {"absent", launcher::cover_missing, "not there"},
      {"page", launcher::cover_missing, "not a PNG"},
      {"down", launcher::cover_failed, "the answer was 500"},
  };
  for (const Case& c : cases) {
    // Each answer that is not a picture leaves the older picture in place.
    EXPECT_EQ(launcher::download_cover(launcher::cover_url(base, c.name), target, message), c.result) << c.name;
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(read_text(target), png_bytes());
  }
  EXPECT_EQ(launcher::download_cover(launcher::cover_url(base, "fine"), scratch / "out" / "fine.png", message),
            launcher::cover_kept);
  // Covers the failed downloads as well as the good one: none may leave its ".part" file behind.
  EXPECT_FALSE(left_parts(scratch.dir()));
}

TEST(covers, TheWorkerCountsNamesAndStopsAtAServerError) {
  testsupport::ScriptedHttpServer server;
  ASSERT_TRUE(server.Start(INADDR_LOOPBACK, 0, cover_answer));
  FakeLibrary fake("covers-worker");
  // The address has no closing slash here, unlike the library's own. The cover names below are set
  // before make_app(), which copies them into the targets.
  fake.serve_covers_at("http://127.0.0.1:" + std::to_string(server.Port()) + "/covers");
  // storm: "Japan" is there, "Europe" is not; kestrune's source answers with an error; a game after
  // it is not tried.
  fake.fake_games[4].covers = "down";
  fake.fake_games[6].covers = "fine";
  auto app = fake.make_app();
  const fs::path covers = launcher::covers_folder(fake.home());
  EXPECT_NE(launcher::covers_note(app->pictures).find("Test covers"), std::string::npos);

  app->start_covers(false);
  wait_for_covers(*app);
  // The total counts names, not games: two for storm, one for kestrune and one for blade. Only
  // storm's two are done, one downloaded and one missing; the error at kestrune is not counted and
  // leaves blade untried.
  EXPECT_EQ(app->pictures.covers_total.load(), 4);
  EXPECT_EQ(app->pictures.covers_done.load(), 2);
  EXPECT_EQ(app->pictures.covers_downloaded.load(), 1);
  EXPECT_EQ(app->pictures.covers_missing.load(), 1);
  EXPECT_EQ(launcher::covers_note(app->pictures),
            "Downloaded 1 covers; 1 games have none there. Stopped: the answer was 500.");
  recomp::i18n::SetLanguage("es");
  EXPECT_EQ(launcher::covers_note(app->pictures),
            "Se descargaron 1 portadas; 1 juegos no tienen ninguna allí. Detenido: la respuesta fue 500.");
  // The language is shared by the whole process, so it has to go back to English for the notes
  // compared later.
  recomp::i18n::SetLanguage("en");
  EXPECT_TRUE(fs::is_regular_file(covers / "downloaded" / "storm.png"));
  EXPECT_FALSE(fs::exists(covers / "downloaded" / "storm-2.png"));
  EXPECT_FALSE(fs::exists(covers / "downloaded" / "blade.png"));
  EXPECT_FALSE(left_parts(fake.home()));
  EXPECT_TRUE(app->pictures.covers_changed);

  // Again without Shift: the kept picture is not fetched; an own cover keeps its game out.
  write_text(covers / "kestrune.png", png_bytes());
  // The server keeps the requests of the first round too, so the checks below start from this
  // count.
  const size_t before = server.Requests().size();
  app->start_covers(false);
  wait_for_covers(*app);
  // Storm's "Europe" is asked for again, as a missing cover is not remembered, and blade's "fine"
  // is tried for the first time. Storm's "Japan" has its file and kestrune now has an own cover.
  EXPECT_EQ(app->pictures.covers_total.load(), 2);
  EXPECT_EQ(launcher::covers_note(app->pictures), "Downloaded 1 covers; 1 games have none there.");
  const Strings requests = server.Requests();
  ASSERT_EQ(requests.size(), before + 2);
  EXPECT_NE(requests[before].find("Europe"), std::string::npos);
  EXPECT_NE(requests[before + 1].find("/covers/fine.png"), std::string::npos);
  app->start_covers(true);
  wait_for_covers(*app);
  // With true the kept "Japan" is fetched again, which makes three names with "Europe" and "fine".
  // Kestrune stays out even so.
  EXPECT_EQ(app->pictures.covers_total.load(), 3);
}

TEST(covers, EveryGameWithItsOwnCoverStartsNothing) {
  FakeLibrary fake("covers-own");
  auto app = fake.make_app();
  const fs::path covers = launcher::covers_folder(fake.home());
  // Storm and kestrune are the only standard games with cover names, so own files for these two
  // leave nothing to fetch, even with true below.
  write_text(covers / "storm.png", png_bytes());
  write_text(covers / "kestrune.png", png_bytes());
  app->start_covers(true);
  // Read without waiting: with no names to fetch, no worker may have been started.
  EXPECT_FALSE(app->pictures.covers_running.load());
  EXPECT_EQ(app->pictures.covers_total.load(), 0);
  EXPECT_NE(launcher::covers_note(app->pictures).find("when the Library first shows covers"), std::string::npos);
}

TEST(covers, TheAutomaticStartWaitsForCoverPictures) {
  FakeLibrary fake("covers-auto");
  auto app = fake.make_app();
  // The step is called once with the setting off and once with it on, to show that the setting is
  // what lets the download start.
  app->covers_step();
  EXPECT_FALSE(app->pictures.covers_started);
  app->settings.ini.set("games", "pictures", "cover");
  EXPECT_TRUE(app->cover_pictures());
  app->covers_step();
  EXPECT_TRUE(app->pictures.covers_started);
  // Nothing listens at the library's own source: the download stops at once with no answer.
  wait_for_covers(*app);
  EXPECT_EQ(launcher::covers_note(app->pictures), "Downloaded 0 covers; 0 games have none there. Stopped: no answer.");
}

TEST(covers, GamesTxtListsEachGameWithItsOwnId) {
  FakeLibrary fake("covers-list");
  auto app = fake.make_app();
  const std::string list = launcher::covers_list(app->listing, app->settings);
  EXPECT_EQ(list.substr(0, list.find("\n\n") + 2),
            "Each game's cover file. Shown with Filter & Sort > Pictures > Cover.\n\n");
  // The leading line break ties the file name to the start of a line, so a longer name ending in
  // "storm.png" would not match.
  EXPECT_NE(list.find("\nstorm.png  Storm Fighters\n"), std::string::npos);
  EXPECT_NE(list.find("\nkestrune.png  Kestrune\n"), std::string::npos);
  // Versions and mods of another game have no cover of their own.
  EXPECT_EQ(list.find("storm2-turbo.png"), std::string::npos);
  EXPECT_EQ(list.find("kestrune-hd.png"), std::string::npos);
  size_t lines = std::count(list.begin(), list.end(), '\n');
  // Two lines for the heading and the blank line after it, then one for each of the ten games
  // except storm2-turbo and kestrune-hd. Lost, rivals and broken are listed although they are not
  // set up.
  EXPECT_EQ(lines, 2u + 8u);
}
