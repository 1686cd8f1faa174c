/*
 * Turns argv into the two option structs and prints the usage text. ParseCommandLine() tries each
 * word against a table of text options, a table of flags, the list options and the options with
 * parsed values, and hands what is left to Netplay::Option(). Wrong words and values go through
 * Problem(), which sets Action::Usage and adds to one error line while the loop reads on. Once
 * set, Usage is not replaced by another action, which Stopped() is there to ensure. Fields are
 * written as their words are read, so they mean something only if the action is not Usage.
 */
#include "port/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace port {

namespace {

// The refusal text for --scale and --internal-scale spells this limit out as 16, so the two must
// change together.
constexpr uint64_t kMaxScale = 16;

// The first line is a format string that takes the program's name. The others are printed as plain
// text, so a percent sign in them needs no doubling.
const char* const kUsage[] = {
    "Usage: %s --disc GAME.chd|GAME.cue|GAME.iso [options]",
    "  --bios BIOS.bin        accepted and not used: this build has its own start-up code",
    "  --extra-disc GAME.cue  another disc of the game: files not on --disc are read from it",
    "  --soundtrack DIR       a custom soundtrack's folder (--list-songs names the files it looks for)",
    "  --list-songs           the songs a custom soundtrack's files are named for: name, track, what it is",
    "  --backup PATH          internal backup memory image (saves)",
    "  --cpu MODE             native (default) | free | recomp | interp | pure (accepted; this build runs native)",
    "                         native: nemrecomp's own translation of the game code, free running",
    "                         free:   the interpreter run the same way (exact reference for native)",
    "                         recomp: cycle-exact recompiled blocks (the interpreter's handlers)",
    "                         interp: the interpreter by blocks (exact reference for recomp)",
    "                         pure:   the unmodified interpreter, instruction by instruction",
    "  --export-pictures FRAME[:FOLDER]  write the game's pictures (the menu's Export pictures) at that frame",
    "  --dump-decode PATH     write the SH-2 opcode decode table (as the translator, nemrecomp_translate, uses it) and exit",
    "  --record-blocks PATH   add every newly reached code block to this block database",
    "  --features A,B         enable optional features (--list-features lists them; -NAME: off)",
    "  --settings PATH        settings.ini with the player's feature choices",
    "  --fullscreen --scale N --mute --unthrottled",
    "  --shader FILE          draw through that RetroArch shader preset (.slangp), whatever the Display page says",
    "  --video MODE           gpu (default in a window): polygons drawn by the GPU at high resolution",
    "                         (where OpenGL is drawn by the processor, as llvmpipe, softpipe or swrast draw it,",
    "                         software is the default in a window too; --video gpu still draws on it)",
    "                         software (default headless): the original resolution, exact",
    "  --internal-scale N     gpu: draw polygons at N times the original resolution (default: the least N that",
    "                         draws them at twice the window's height or more, at most 8, smoothing their edges)",
    "  --widescreen           gpu: a 16:9 picture: fights show more at the sides (--aspect W:H: another shape)",
    "  --output WxH           gpu, headless: the size of the picture (default 704x448)",
    "  --headless --frames N  run without a window for N frames",
    "  --shot-every N:PREFIX  write PREFIX<frame>.png every N frames",
    "  --hash-log PATH        write a state hash per frame",
    "  --movie PATH           replay an input movie",
    "  --record PATH          record an input movie",
    "  --auto SEED[:FROM]     random input from frame FROM on (exploration)",
    "  --dump-ram PREFIX      write work RAM (PREFIXhigh.bin, PREFIXlow.bin), sound RAM (PREFIXsound.bin) and CPU registers at exit",
    "  --video-stats          print what the game asked of the video hardware, at exit",
    "  --stats                print recompiled/interpreted statistics at exit",
    "  --host [PORT]          online play (port/netplay): host a match (the code is shown), as player 1",
    "  --join CODE|ADDRESS    ... join one, as player 2. --net-name NAME, --net-list (in the lobby), --net-delay N,",
    "                         --net-service URL|off, --net-relay on|only|off, --net-forward on|off, --net-fake LAG:JITTER:LOSS",
    "  --rollback-test E:B[:1] headless: every E frames put the game back B frames and run on (online play's rollback); :1 first runs them with made-up controls",
};

// Digits only, the whole text, no sign or blank, within [low, high].
bool WholeNumber(const std::string& s, uint64_t low, uint64_t high, uint64_t& out) {
  // The largest 64-bit value has 20 digits, so longer text is refused outright, even if it is only
  // leading zeros.
  if (s.empty() || s.size() > 20) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = uint64_t(c - '0');
    // Tests for overflow before it can happen. With v at 1844674407370955161 a digit 5 still fits
    // and gives the 64-bit maximum; for a digit 6 the quotient is one lower and the number is
    // refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  if (v < low || v > high) return false;
  // Written on success alone, so a refused text leaves the caller's value as it was.
  out = v;
  return true;
}

// Two whole numbers from 1 to 65,535 with `sep` between them ("16:9", "704x448").
bool TwoNumbers(const std::string& s, char sep, unsigned& a, unsigned& b) {
  // Splits at the first separator. A second one falls into the right-hand part, where
  // WholeNumber() refuses it as a non-digit: "16:9:1" fails on "9:1".
  const size_t at = s.find(sep);
  uint64_t x = 0, y = 0;
  if (at == std::string::npos || !WholeNumber(s.substr(0, at), 1, 65535, x) ||
      !WholeNumber(s.substr(at + 1), 1, 65535, y))
    return false;
  a = unsigned(x);
  b = unsigned(y);
  return true;
}

// Adds one problem to the parse's line and makes it a usage error; the reading goes on, so that
// every word the program cannot use is named at once.
void Problem(ParsedCommandLine& p, const std::string& what) {
  p.action = ParsedCommandLine::Action::Usage;
  // Problems are joined in the order they were met, as in "unknown option '--x'; --scale takes a
  // whole number from 1 to 16, not '99'".
  if (!p.error.empty()) p.error += "; ";
  p.error += what;
}

void Refuse(ParsedCommandLine& p, const std::string& option, const std::string& value, const char* takes) {
  Problem(p, option + " takes " + takes + ", not '" + value + "'");
}

// The options whose value is one of a few words: any other word would otherwise run as a
// different run without a word said (a typo of "software" drawing on the GPU, say).
struct WordChoice {
  const char* option;
  // Room for six words; the places a row does not fill are null pointers, which CheckWordChoice()
  // has to skip before comparing. A longer list needs a larger array.
  const char* words[6];
  const char* takes;
};
const WordChoice kWordChoices[] = {
    {"--video", {"gpu", "software"}, "gpu or software"},
    {"--cpu", {"native", "free", "recomp", "interp", "pure"}, "native, free, recomp, interp or pure"},
    {"--net-relay", {"on", "only", "off"}, "on, only or off"},
    {"--net-forward", {"on", "off"}, "on or off"},
};

// False, with the problem named, when `option` is one of the word choices and `value` none of its words.
bool CheckWordChoice(ParsedCommandLine& p, const std::string& option, const std::string& value) {
  // An option without a row here passes with true, so callers can hand over any word without
  // asking first whether it is a word choice. The comparison is exact, upper and lower case
  // included.
  for (const WordChoice& c : kWordChoices) {
    if (option != c.option) continue;
    for (const char* w : c.words)
      if (w && value == w) return true;
    Refuse(p, option, value, c.takes);
    return false;
  }
  return true;
}

// True once a problem has been recorded. It is asked before another action is set, so that a list
// or dump option cannot hide an earlier mistake.
bool Stopped(const ParsedCommandLine& p) { return p.action == ParsedCommandLine::Action::Usage; }

}  // namespace

void PrintUsage(const char* program) {
  std::fprintf(stderr, kUsage[0], program);
  std::fputc('\n', stderr);
  for (size_t i = 1; i < sizeof kUsage / sizeof kUsage[0]; ++i) std::fprintf(stderr, "%s\n", kUsage[i]);
}

void ParseCommandLine(int argc, char** argv, CommandLine& o, ParsedCommandLine& p) {
  struct Text {
    const char* name;
    std::string* target;
  };
  // Values stored as given, straight into the field pointed to; if an option is repeated, the last
  // one wins. An option that needs its text turned into numbers belongs in `valued` instead.
  const Text texts[] = {{"--disc", &o.disc},
                        {"--bios", &o.bios},
                        {"--extra-disc", &o.extraDisc},
                        {"--soundtrack", &o.soundtrackFolder},
                        {"--backup", &o.backup},
                        {"--cpu", &o.cpu},
                        {"--export-pictures", &p.exportPicturesAt},
                        {"--record-blocks", &o.recordBlocks},
                        {"--features", &o.features},
                        {"--settings", &o.settings},
                        {"--shader", &o.shader},
                        {"--video", &o.video},
                        {"--hash-log", &o.hashLogPath},
                        {"--movie", &o.moviePath},
                        {"--record", &o.recordPath},
                        {"--dump-ram", &o.dumpRam},
                        {"--rollback-test", &p.rollbackTest},
                        {"--menu", &p.menuScript},
                        {"--reset-test", &p.resetTest},
                        {"--state-save", &o.stateSave},
                        {"--state-load", &o.stateLoad}};
  struct Flag {
    const char* name;
    bool* target;
  };
  const Flag flags[] = {{"--fullscreen", &o.fullscreen}, {"--mute", &o.mute},   {"--unthrottled", &o.unthrottled},
                        {"--headless", &o.headless},     {"--stats", &o.stats}, {"--video-stats", &o.videoStats}};
  // A name listed here also needs a branch in the chain below; without one, the option and its
  // value would be swallowed silently.
  const char* const valued[] = {"--dump-decode", "--scale", "--internal-scale", "--aspect", "--output",
                                "--frames",      "--shot-every", "--auto"};

  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    bool known = false;
    for (const Text& t : texts)
      if (word == t.name) {
        // Without a value there is nothing further to read, so this ends the parse instead of
        // going on like other problems.
        if (i + 1 >= argc) return Problem(p, word + " takes a value after it");
        *t.target = argv[++i];
        // The result is not needed: a wrong word has already set Usage, and the value left in the
        // field does no harm to the reading of later words. It is checked here because the word is
        // stored without any other test.
        CheckWordChoice(p, word, *t.target);
        known = true;
      }
    if (known) continue;
    for (const Flag& f : flags)
      if (word == f.name) {
        *f.target = true;
        known = true;
      }
    if (known) continue;
    // The list options end the reading where they stand, unless a word before them was wrong.
    if (word == "--list-songs") {
      // Words after this one are not read, so mistakes among them go unreported; a mistake before
      // it keeps Usage in force.
      if (!Stopped(p)) p.action = ParsedCommandLine::Action::ListSongs;
      return;
    }
    if (word == "--list-features") {
      if (!Stopped(p)) p.action = ParsedCommandLine::Action::ListFeatures;
      return;
    }
    if (word == "--widescreen") {
      // The ratio 16:9 as a float. It shares its field with --aspect, so whichever of the two
      // comes later decides.
      o.aspect = 1.7777778f;
      continue;
    }
    bool needsValue = false;
    for (const char* name : valued) needsValue |= word == name;
    if (needsValue) {
      if (i + 1 >= argc) return Problem(p, word + " takes a value after it");
      // The next word is taken as the value whatever it looks like, so in "--frames --mute" the
      // second word is refused as a number and not read as a flag.
      const std::string v = argv[++i];
      unsigned a = 0, b = 0;
      uint64_t n = 0, m = 0;
      if (word == "--dump-decode") {
        // Like the list options this one ends the reading, but it has a value, so the path is
        // taken first and kept only if nothing before it was wrong.
        if (Stopped(p)) return;
        p.action = ParsedCommandLine::Action::DumpDecode;
        p.dumpDecodePath = v;
        return;
      } else if (word == "--scale" || word == "--internal-scale") {
        if (WholeNumber(v, 1, kMaxScale, n))
          (word == "--scale" ? o.scale : o.internalScale) = int(n);
        else
          Refuse(p, word, v, "a whole number from 1 to 16");
      } else if (word == "--aspect") {
        if (TwoNumbers(v, ':', a, b))
          o.aspect = float(a) / float(b);
        else
          Refuse(p, word, v, "W:H, two whole numbers from 1 to 65535");
      } else if (word == "--output") {
        if (TwoNumbers(v, 'x', a, b)) {
          o.outputWidth = a;
          o.outputHeight = b;
        } else {
          Refuse(p, word, v, "WxH, two whole numbers from 1 to 65535");
        }
      } else if (word == "--frames") {
        // Takes the full 64-bit range, 0 included.
        if (WholeNumber(v, 0, UINT64_MAX, n))
          o.frames = n;
        else
          Refuse(p, word, v, "a whole number of frames (0: no end)");
      } else if (word == "--shot-every") {
        const size_t colon = v.find(':');
        // With no colon, substr(0, npos) is the whole text. "60:out" gives 60 and prefix "out",
        // "60" gives the prefix "shot_", and "60:" gives an empty one. The upper bound makes the
        // cast to 32 bits lossless.
        if (WholeNumber(v.substr(0, colon), 1, UINT32_MAX, n)) {
          o.shotEvery = uint32_t(n);
          o.shotPrefix = colon == std::string::npos ? "shot_" : v.substr(colon + 1);
        } else {
          Refuse(p, word, v, "N[:PREFIX], N a whole number of frames from 1");
        }
      } else if (word == "--auto") {
        const size_t colon = v.find(':');
        // FROM is parsed only after a colon; otherwise m keeps its 0. So "7" gives seed 7 from
        // frame 0, "7:600" starts at frame 600, and "7:" is refused because an empty text is no
        // number.
        if (WholeNumber(v.substr(0, colon), 1, UINT64_MAX, n) &&
            (colon == std::string::npos || WholeNumber(v.substr(colon + 1), 0, UINT64_MAX, m))) {
          o.autoSeed = n;
          o.autoFrom = m;
        } else {
          Refuse(p, word, v, "SEED[:FROM], a whole number from 1 and a frame");
        }
      }
      continue;
    }
    // The online options with fixed words are checked here by looking ahead without moving i,
    // since Netplay::Option() does the actual reading. Other words pass through untouched.
    if (i + 1 < argc) CheckWordChoice(p, word, argv[i + 1]);
    std::string refused;
    // Remembered so that the failure branch can tell whether Netplay::Option() moved i past the
    // value itself.
    const int at = i;
    if (!Netplay::Option(argc, argv, i, p.net, p.match, &refused)) {
      // An empty `refused` means that the word was not recognised; otherwise it holds the message
      // for a value that was turned down.
      Problem(p, refused.empty() ? "unknown option '" + word + "'" : refused);
      // A refused value has been named with its option: it is not read again as a word of its own.
      if (!refused.empty() && i == at && i + 1 < argc) ++i;
    }
  }
}

}  // namespace port
