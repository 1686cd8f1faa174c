// The picture the port shows is the renderer's handed-over buffer, not a copy: with run-ahead it
// must be the frame a plain run draws that far on, and after a state load each frame's own.
#include <gtest/gtest.h>

#include <vector>

#include "console/game_side/features.h"
#include "tests/port/test_disc_port.h"

namespace {

class ShownPictureTest : public TestDiscPort {
 protected:
  void SetUp() override { StartPort(); }
  void TearDown() override {
    nemrecomp::SetFeatureValue("run_ahead", 0);
    TestDiscPort::TearDown();
  }

  std::vector<uint32_t> Shown() {
    std::lock_guard<std::mutex> lock(port->pictureMutex);
    std::vector<uint32_t> pixels;
    port->CopyPicture(pixels);
    EXPECT_EQ(pixels.size(), size_t(port->pictureWidth) * port->pictureHeight);
    return pixels;
  }
  // Frames with the pads moving as a player moves them, the same in every run.
  void Step(int i) {
    port->pads[0].store(uint16_t(i % 40 < 20 ? 0x1000 : 0x4000));
    port->RunFrame();
  }
};

TEST_F(ShownPictureTest, RunAheadShowsTheFrameAPlainRunDrawsNext) {
  std::vector<uint8_t> start, middle;
  port->SaveStateData(start);
  constexpr int kFrames = 40;
  std::vector<std::vector<uint32_t>> plain;
  for (int i = 0; i < kFrames; ++i) {
    Step(i);
    plain.push_back(Shown());
    if (i == kFrames / 2) port->SaveStateData(middle);
  }
  EXPECT_NE(plain[10], plain[30]) << "the pads move the test disc's sprite";

  for (int ahead = 1; ahead <= 2; ++ahead) {
    SCOPED_TRACE(ahead);
    std::string error;
    ASSERT_TRUE(port->LoadStateData(start, error)) << error;
    nemrecomp::SetFeatureValue("run_ahead", ahead);
    size_t compared = 0;
    for (int i = 0; i + ahead < kFrames; ++i) {
      Step(i);
      // Run-ahead's frames read the pads of the frame they run ahead of: where the plain run's
      // pads stood still over them, the shown picture is the plain run's frame that far on.
      if (i / 20 != (i + ahead) / 20) continue;
      ASSERT_EQ(Shown(), plain[size_t(i + ahead)]) << "frame " << i;
      ++compared;
    }
    EXPECT_GT(compared, size_t(kFrames / 2));
    nemrecomp::SetFeatureValue("run_ahead", 0);
  }

  // A state load mid-run, then plain frames: each shows its own picture again.
  std::string error;
  ASSERT_TRUE(port->LoadStateData(middle, error)) << error;
  for (int i = kFrames / 2 + 1; i < kFrames; ++i) {
    Step(i);
    ASSERT_EQ(Shown(), plain[size_t(i)]) << "frame " << i;
  }
}

}  // namespace
