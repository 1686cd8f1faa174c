// Mapping lines from the wizard's answers and from a joystick's counts, the mapping file's merge,
// and the generic line a virtual joystick gets.
#include "launcher/pages/pad_mappings.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "tests/launcher/launcher_scratch.h"

namespace {

using Input = recomp::PadCapture::Input;
// The first two numbers given to joystick_guid_text further down are written low byte first:
// 0x0010 becomes 1000 and 0x0082 becomes 8200.
const std::string kGuid = "03000000100000008200000000000000";

TEST(pad_mappings, WorkedLineWithTheHatAndFourFaceButtons) {
  // The index is the wizard's step: 0 to 3 are up, down, left and right, 4 to 7 are a, b, x and y.
  // Each answer holds a kind (1 button, 2 hat, 3 axis), the control's index, a direction or hat
  // bit, and whether the axis uses its full range. Steps left at zero write no field.
  Input answers[recomp::kPadElements] = {};
  answers[0] = {2, 0, 1, false};
  answers[1] = {2, 0, 4, false};
  answers[2] = {2, 0, 8, false};
  answers[3] = {2, 0, 2, false};
  answers[4] = {1, 1, 0, false};
  answers[5] = {1, 2, 0, false};
  answers[6] = {1, 0, 0, false};
  answers[7] = {1, 3, 0, false};
  // The four directions came from the hat, so the left stick is still free, and the centred-sticks
  // flag adds leftx:a0 and lefty:a1 after the answers.
  EXPECT_EQ(launcher::pad_setup_mapping(kGuid, "Pad", "Linux", answers,
                                        launcher::kRestHasHat | launcher::kRestSticksCentred),
            kGuid + ",Pad,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,a:b1,b:b2,x:b0,y:b3,leftx:a0,lefty:a1,"
                    "platform:Linux,");
}

TEST(pad_mappings, DirectionsOnTheStickWriteStickPairsAndTheDefaultHat) {
  Input answers[recomp::kPadElements] = {};
  // Up at -1 and down at +1 on axis 1 already run SDL's way, so the two answers merge into a plain
  // lefty:a1. Left at +1 on axis 0 is the reverse and adds the ~ to leftx.
  answers[0] = {3, 1, -1, false};
  answers[1] = {3, 1, 1, false};
  answers[2] = {3, 0, 1, false};  // left gives positive values: the axis runs the other way
  answers[3] = {3, 0, -1, false};
  // With full set, the trigger is written as plain a2. SDL marks half an axis with a + or - sign
  // in front.
  answers[10] = {3, 2, 1, true};
  // A comma would end the name field and a newline would end the line, so each becomes a space,
  // which gives the two spaces in "A  B". With the directions on the stick, the hat flag fills in
  // the direction pad from hat 0.
  EXPECT_EQ(launcher::pad_setup_mapping(kGuid, "A,\nB", "Linux", answers,
                                        launcher::kRestHasHat | launcher::kRestSticksCentred),
            kGuid + ",A  B,lefty:a1,leftx:a0~,lefttrigger:a2,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
                    "platform:Linux,");
  Input skipped[recomp::kPadElements] = {};
  skipped[4] = {1, 0, 0, false};
  // An empty name is replaced by Joystick. With 0x101 as the last argument, neither default sticks
  // nor a default hat are added.
  EXPECT_EQ(launcher::pad_setup_mapping(kGuid, "", "Linux", skipped, 0x101), kGuid + ",Joystick,a:b0,platform:Linux,");
}

TEST(pad_mappings, GenericLinesAndTheGuidFromNumbers) {
  EXPECT_EQ(launcher::joystick_guid_text(0x0010, 0x0082, 0, 0), kGuid);
  // The numbers are buttons, axes and hats. Thirteen button fields exist, b0 to b12, so buttons 13
  // to 15 of the 16 get none. Unlike the wizard's line, this one has no platform field.
  const std::string line = launcher::generic_mapping("g", "X, Y", 16, 2, 1);
  EXPECT_EQ(line, "g,X  Y,x:b0,a:b1,b:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,"
                  "back:b8,start:b9,leftstick:b10,rightstick:b11,guide:b12,dpup:h0.1,dpright:h0.2,dpdown:h0.4,"
                  "dpleft:h0.8,leftx:a0,lefty:a1,");
  // Empty text means that no generic line fits: here three buttons are too few, and below it is
  // eight buttons with one axis and no hat.
  EXPECT_EQ(launcher::generic_mapping("g", "n", 3, 2, 1), "");
  EXPECT_EQ(launcher::generic_mapping("g", "n", 8, 1, 0), "");
}

TEST(pad_mappings, MergeKeepsOtherLinesAndOneLinePerPlatform) {
  const std::string mine = kGuid + ",Old,platform:Linux,";
  const std::string other_platform = kGuid + ",Old,platform:Windows,";
  const std::string no_platform = kGuid + ",Old,";
  // The text mixes a CRLF ending, two lines that match the GUID and platform, near misses that
  // must survive (another platform, no platform, four changed GUID digits), and a last line
  // without a newline.
  const std::string text = "# comment\r\n" + mine + "\nffff,Other,platform:Linux,\n" + other_platform + "\n" +
                           no_platform + "\n" + kGuid.substr(0, 4) + "ABCD" + kGuid.substr(8) + "\n" +
                           "03000000100000008200000000000000,Again,platform:Linux,";
  const std::string merged = launcher::merge_mapping_line(text, kGuid, "Linux", "NEW");
  // NEW takes the place of the first match and the second match is dropped, so one line is left
  // for the pair. Line endings come out as a single newline, the last line's too.
  EXPECT_EQ(merged, "# comment\nNEW\nffff,Other,platform:Linux,\n" + other_platform + "\n" + no_platform + "\n" +
                        kGuid.substr(0, 4) + "ABCD" + kGuid.substr(8) + "\n");
  // Without a match, the new line goes to the end.
  EXPECT_EQ(launcher::merge_mapping_line("a\n", kGuid, "Linux", "NEW"), "a\nNEW\n");
  // An empty new line deletes the match and puts nothing in its place.
  EXPECT_EQ(launcher::merge_mapping_line(mine + "\n", kGuid, "Linux", ""), "");
  EXPECT_EQ(launcher::merge_mapping_line("x\r\ny", kGuid, "Linux", ""), "x\ny\n");
  // The GUID compares without case, the platform with it.
  EXPECT_TRUE(launcher::mapping_line_matches("03000000100000008200000000000000,N,platform:Linux,",
                                             "03000000100000008200000000000000", "Linux"));
  EXPECT_TRUE(launcher::mapping_line_matches("0300000010000000820000000000000A,N,platform:Linux,",
                                             "0300000010000000820000000000000a", "Linux"));
  EXPECT_FALSE(launcher::mapping_line_matches(mine, kGuid, "linux"));
  // An empty GUID matches no line, even one whose platform agrees.
  EXPECT_FALSE(launcher::mapping_line_matches(mine, "", "Linux"));
}

TEST(pad_mappings, SavingReplacesTheFileAndReportsAFailure) {
  launchertest::Scratch scratch("pad-mappings-save");
  const auto folder = scratch / "data";
  // Saving an empty line, the way to remove an entry, succeeds even when there is no entry to
  // remove.
  EXPECT_TRUE(launcher::save_pad_mapping(folder, kGuid, "Linux", ""));
  EXPECT_EQ(launchertest::read_text(folder / launcher::kMappingFile), "");
  EXPECT_TRUE(launcher::save_pad_mapping(folder, kGuid, "Linux", kGuid + ",N,platform:Linux,"));
  EXPECT_TRUE(launcher::mapping_text_has_line(launcher::read_mapping_file(folder), kGuid, "Linux"));
  // A folder in the file's place cannot be replaced.
  const auto blocked = scratch / "blocked";
  // The inner x keeps the folder from being empty, so neither renaming a file over it nor a plain
  // remove can clear the path.
  std::filesystem::create_directories(blocked / launcher::kMappingFile / "x");
  EXPECT_FALSE(launcher::save_pad_mapping(blocked, kGuid, "Linux", "line"));
}

TEST(pad_mappings, AVirtualJoystickGetsTheGenericLine) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  recomp::sdl::VirtualJoystickDesc desc;
  desc.buttons = 10;
  desc.axes = 2;
  desc.hats = 1;
  desc.vendor = 0x1234;
  desc.product = 0x5678;
  desc.name = "Stick, Plain";
  const recomp::sdl::JoystickId id = recomp::sdl::AttachVirtualJoystick(desc);
  ASSERT_GE(id, 0) << SDL_GetError();
  const std::string line = launcher::joystick_mapping(id);
  // The comparison starts at the first comma, which leaves out the GUID that SDL made. Ten buttons
  // end the list at start:b9, so the stick buttons and guide are missing.
  EXPECT_EQ(line.substr(line.find(',')), ",Stick  Plain,x:b0,a:b1,b:b2,y:b3,leftshoulder:b4,rightshoulder:b5,"
                                         "lefttrigger:b6,righttrigger:b7,back:b8,start:b9,dpup:h0.1,dpright:h0.2,"
                                         "dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,");
  // SDL treats a joystick as a game controller once it has a mapping for it, so the answer must
  // change across add_generic_mapping.
  EXPECT_FALSE(recomp::sdl::IsGamepad(id));
  EXPECT_TRUE(launcher::add_generic_mapping(id));
  EXPECT_TRUE(recomp::sdl::IsGamepad(id));
  EXPECT_FALSE(launcher::add_generic_mapping(id));  // already a gamepad
  EXPECT_TRUE(recomp::sdl::DetachVirtualJoystick(id));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
