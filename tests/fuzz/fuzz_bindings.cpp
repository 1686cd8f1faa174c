// Reads arbitrary bytes as a settings file's bindings and controller slots, writes them back and
// checks that what was written reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shared/input/binding_table.h"
#include "shared/input/controller_slots.h"
#include "tests/support/fuzz_seeds.h"

namespace {

std::string Path() {
  static const std::string p = "/tmp/fuzz_bindings_" + std::to_string(::getpid()) + ".ini";
  return p;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string a =
      "; pads\n[keyboard1]\nup = Keypad 8\na=none\nb = Left Shift\n[gamepad1]\nl=leftx\nr = righttrigger\n"
      "start=paddle4\n[keyboard2]\nabc=Return\n[gamepad2]\nx=bogus\n[controllers]\n0300abcd=2\n0300abcd-2=none\n"
      "[keyboard1]\nup=Q\n";
  const std::string b = "[gamepad1\nup=a\n[ keyboard1 ]\r\ndown==\nleft=Keypad = (AS400)\n[controllers]\nx=7\n=1\n";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(Path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  recomp::Ini settings(Path());
  settings.load();
  ::unlink(Path().c_str());

  // Warnings are expected here; kept, they would flood the fuzzer's output.
  std::vector<std::string> warnings;
  const recomp::Bindings& list = port::BindingTable();
  recomp::BindTable table = recomp::bind_table_from(list);
  recomp::read_bind_table(settings, table, list, &warnings);
  const recomp::ControllerSlots slots = recomp::ReadControllerSlots(settings, &warnings);
  for (const auto& [key, slot] : slots)
    if (key.empty() || slot < -2 || slot > 3) __builtin_trap();

  recomp::write_bind_table(settings, list, table);
  recomp::WriteControllerSlots(settings, slots);
  recomp::BindTable again = recomp::bind_table_from(list);
  recomp::read_bind_table(settings, again, list, &warnings);
  if (!(again == table)) __builtin_trap();
  const recomp::ControllerSlots slots_again = recomp::ReadControllerSlots(settings, &warnings);
  for (const auto& [key, slot] : slots) {
    const auto found = slots_again.find(key);
    // A key that cannot be written as a setting (one with "=" or a line break) is refused by the file.
    if (found != slots_again.end() && found->second != slot) __builtin_trap();
  }
  return 0;
}
