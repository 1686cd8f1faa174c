// A port started on the built-in test disc, in a scratch folder of its own, run past the start-up
// program's CD wait so that the disc's program changes work RAM every frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "port/port.h"

class TestDiscPort : public testing::Test {
 protected:
  static constexpr int kWarmFrames = 120;

  // `ownBackup` false starts the port as without --backup (a temporary image of its own).
  void StartPort(bool ownBackup = true, bool settings = true) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = testing::TempDir() + "port-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    port = std::make_unique<port::Port>();
    port->options.disc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
    port->options.headless = true;
    if (ownBackup) port->options.backup = dir + "/saves/backup.bin";
    if (settings) port->options.settings = dir + "/settings.ini";
    ASSERT_TRUE(port->Init());
    for (int i = 0; i < kWarmFrames; ++i) port->RunFrame();
  }

  void TearDown() override {
    if (port) port->Shutdown();
    port.reset();
    std::filesystem::remove_all(dir);
  }

  std::string dir;
  std::unique_ptr<port::Port> port;
};
