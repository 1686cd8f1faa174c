// The scene viewer's page: the template with a scene's files in it, compared with a checked-in
// page; what stays out, each failure's text, and the job that writes the page beside the scenes.
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/app/app.h"
#include "launcher/library/scene_page.h"
#include "tests/launcher/fake_library.h"

namespace fs = std::filesystem;
using launchertest::read_text;
using launchertest::write_text;

namespace {

// Both the template and the expected page are read from the source tree. A change to the form of
// the page needs scene-viewer-expected.html changed with it.
const fs::path kData = fs::path(KESTRUNE_SOURCE_DIR) / "tests" / "launcher" / "library" / "data";

// One scene with files of every kind the page keeps or leaves out, and links to a file and a
// folder outside it.
fs::path make_scene(const launchertest::Scratch& scratch) {
  // The tests derive the page's path from this layout: for exports/scenes/night & day it is
  // exports/scene-viewer.html, so the scene has to sit two levels below exports.
  const fs::path scene = scratch / "exports" / "scenes" / "night & day";
  write_text(scene / "scene.json", "{\"kind\": \"clip\", \"frames\": 3}\n");
  write_text(scene / "empty.bin", "");
  write_text(scene / "data" / "moves.txt", "jab\n");
  // These bytes are no valid UTF-8. The name matters too: as plain text data-x.txt sorts before
  // data/moves.txt ('-' is 0x2d, '/' is 0x2f), while comparing part by part puts data first. The
  // page is compared whole, so the order of its files counts.
  write_text(scene / "data-x.txt", "\x01\x02\xff");
  write_text(scene / "a<b>.txt", "ab");
  write_text(scene / "picture.png", "left out");
  write_text(scene / "picture" / "0002.png", "left out");
  write_text(scene / "outline.svg", "left out");
  write_text(scene / "entries", "left out");
  write_text(scene / "entry-map" / "x", "left out");
  write_text(scene / "sub" / "pictures.txt", "kept: only a first part named picture is left out");
  write_text(scratch / "private" / "secret.txt", "the player's own file");
  // Both links carry "linked" in their names because the page test searches the written page for
  // that word. Renaming them would leave that search with nothing to find.
  fs::create_symlink(scratch / "private" / "secret.txt", scene / "linked.txt");
  fs::create_directory_symlink(scratch / "private", scene / "linked-folder");
  return scene;
}

// Files in a folder besides the ones named.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  // Takes each entry directly in the folder, files and folders alike, without going down into
  // subfolders.
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no set order, so they are sorted before a test
  // compares them with a fixed list.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(scene_page, EscapesAndBase64) {
  // The single quote comes through unchanged, so escaped text fits an attribute in double quotes
  // but not one in single quotes.
  EXPECT_EQ(launcher::html_escape(R"(a"b&c<d>e'f)"), "a&quot;b&amp;c&lt;d&gt;e'f");
  // Lengths 0 to 6 go through each padding twice. The last case needs the explicit length 3, since
  // its zero byte would otherwise end the string. ff fe 00 splits into the six-bit values 63, 63,
  // 56, 0, which are the characters //4A.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(launcher::base64_encode(bytes), text);
  // The rule takes a path relative to the scene, with forward slashes. The names picture and
  // entry-map count only as the first part, .svg counts at the end of a path at any depth, and
  // upper and lower case differ.
  EXPECT_TRUE(recomp::scenes::left_out_of_page("picture"));
  EXPECT_TRUE(recomp::scenes::left_out_of_page("picture/0001.png"));
  EXPECT_TRUE(recomp::scenes::left_out_of_page("sub/x.svg"));
  EXPECT_TRUE(recomp::scenes::left_out_of_page("entry-map"));
  EXPECT_FALSE(recomp::scenes::left_out_of_page("Picture.png"));
  EXPECT_FALSE(recomp::scenes::left_out_of_page("sub/picture.png"));
  EXPECT_FALSE(recomp::scenes::left_out_of_page("x.SVG"));
}

TEST(scene_page, ThePageEqualsTheCheckedInOneWithoutLinks) {
  launchertest::Scratch scratch("scene-page");
  const fs::path scene = make_scene(scratch);
  const fs::path page = launcher::scene_page_path(scene);
  EXPECT_EQ(page, scratch / "exports" / "scene-viewer.html");
  std::string error;
  ASSERT_TRUE(recomp::scenes::write_page(kData / "scene-viewer-template.html", scene, page, error)) << error;
  EXPECT_EQ(error, "");
  const std::string written = read_text(page);
  EXPECT_EQ(written, read_text(kData / "scene-viewer-expected.html"));
  // The comparison above would pass if links got into the expected page as well. This check fails
  // even then.
  EXPECT_EQ(written.find("linked"), std::string::npos);
  // The listing is exact, so a working file left beside the finished page would fail here.
  EXPECT_EQ(names_in(scratch / "exports"), (std::vector<std::string>{"scene-viewer.html", "scenes"}));
}

TEST(scene_page, EachFailureSaysWhyAndLeavesTheOldPage) {
  launchertest::Scratch scratch("scene-page-failures");
  const fs::path scene = make_scene(scratch);
  const fs::path page = launcher::scene_page_path(scene);
  const fs::path viewer = kData / "scene-viewer-template.html";
  // An older page has to be there first: the check after the loop can then tell a page left alone
  // from one emptied, replaced or removed.
  write_text(page, "the older page");
  write_text(scratch / "no-body.html", "<html><body>cut");
  write_text(scratch / "empty.html", "");
  const fs::path bare = scratch / "exports" / "scenes" / "bare";
  // This folder exists but holds only files the page leaves out, and it is reported with the same
  // text as a scene folder that doesn't exist.
  write_text(bare / "picture.png", "p");
  write_text(bare / "x.svg", "p");
  struct Case {
    fs::path viewer;
    fs::path scene;
    fs::path page;
    const char* error;
  };
  // Each case spoils one argument and keeps the other two good, so the text can come from that one
  // alone. The last two differ in the target: no-folder doesn't exist, so no file can be made in
  // it, while scenes is already a folder with things in it, whose place a file can't take.
  const Case cases[] = {
      {scratch / "none.html", scene, page, "The scene viewer isn't beside the game."},
      {scratch / "no-body.html", scene, page, "The scene viewer's page is cut short."},
      {scratch / "empty.html", scene, page, "The scene viewer's page is cut short."},
      {viewer, bare, page, "The scene can't be read."},
      {viewer, scratch / "exports" / "scenes" / "missing", page, "The scene can't be read."},
      {viewer, scene, scratch / "no-folder" / "page.html", "The scene's page can't be written (is the disk full?)."},
      {viewer, scene, scratch / "exports" / "scenes", "The scene's page can't be written."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(recomp::scenes::write_page(c.viewer, c.scene, c.page, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(read_text(page), "the older page");
  // Checked after all the cases together: no failure may leave a partly written file in exports
  // or, for the last case, in scenes.
  EXPECT_EQ(names_in(scratch / "exports"), (std::vector<std::string>{"scene-viewer.html", "scenes"}));
  EXPECT_EQ(names_in(scratch / "exports" / "scenes"), (std::vector<std::string>{"bare", "night & day"}));
}

TEST(scene_page, TheJobWritesBesideTheScenes) {
  launchertest::Scratch scratch("scene-page-job");
  const fs::path scene = make_scene(scratch);
  // The job is a static function, so the test calls it directly, without an App or a thread. It
  // works out the page's path from the scene and gives it back in the result.
  const launcher::App::Opened opened =
      launcher::App::open_scene_job(kData / "scene-viewer-template.html", scene, nullptr);
  EXPECT_EQ(opened.error, "");
  EXPECT_EQ(opened.page, scratch / "exports" / "scene-viewer.html");
  EXPECT_EQ(read_text(opened.page), read_text(kData / "scene-viewer-expected.html"));
  // An empty viewer path ends in the same text as a viewer file that is missing.
  const launcher::App::Opened missing = launcher::App::open_scene_job("", scene, nullptr);
  EXPECT_EQ(missing.error, "The scene viewer isn't beside the game.");
}

TEST(scene_page, OpeningASceneWritesItsPageAndSaysWhere) {
  launchertest::FakeLibrary fake("scene-page-open");
  // The App looks for the viewer in the bin folder under the library's scene_viewer name, so the
  // template is copied there under that name.
  write_text(fake.bin() / fake.library.scene_viewer, read_text(kData / "scene-viewer-template.html"));
  auto app = fake.make_app();
  launchertest::Scratch scratch("scene-page-open-scene");
  recomp::scenes::Saved saved;
  saved.folder = make_scene(scratch);
  app->open_scene(saved);
  ASSERT_TRUE(app->keepsakes.open_job.valid());
  // The folder stays in opening until saved_step takes the finished job's result. While it is set,
  // a second open_scene changes nothing.
  EXPECT_EQ(app->keepsakes.opening, saved.folder);
  recomp::scenes::Saved other;
  other.folder = scratch / "elsewhere";
  app->open_scene(other);  // one opening at a time
  EXPECT_EQ(app->keepsakes.opening, saved.folder);
  // Waiting first makes sure the result is ready, so one saved_step is enough to take it. Standard
  // error is captured only around that step, which is where the page's path is printed.
  app->keepsakes.open_job.wait();
  testing::internal::CaptureStderr();
  app->saved_step();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "scene viewer: " + (scratch / "exports" / "scene-viewer.html").string() + "\n");
  EXPECT_TRUE(app->keepsakes.opening.empty());
  EXPECT_EQ(app->keepsakes.open_error, "");
  EXPECT_EQ(read_text(scratch / "exports" / "scene-viewer.html"), read_text(kData / "scene-viewer-expected.html"));

  // The viewer taken away meanwhile: the opening says so.
  fs::remove(fake.bin() / fake.library.scene_viewer);
  // This second opening is accepted only because the saved_step above cleared the first one.
  app->open_scene(saved);
  app->keepsakes.open_job.wait();
  app->saved_step();
  EXPECT_EQ(app->keepsakes.open_error, "The scene viewer isn't beside the game.");
}
