/*
 * Builds and wires up one emulated run: it loads the features, opens the discs, hooks readers and
 * callbacks into the runtime, chooses GPU or software drawing, resets the machine and attaches the
 * runtime. Init wraps StartRun so that a failed start also drops its temporary backup. Order
 * matters: features are loaded before the soundtrack and the drawing choice, and the renderer
 * pointer is taken before StartGpu. Callbacks capture this port, so the destructor unhooks the
 * global ones. The shown picture passes from the frame callbacks to its readers under
 * pictureMutex.
 */
#include "port/port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "console/fnv1a.h"
#include "console/boot/backup_memory.h"
#include "console/boot/hle.h"
#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/game_side/hud.h"
#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"
#include "console/runtime/runtime.h"
#include "console/sound/chip.h"
#include "console/sound/music.h"
#include "console/video/gl_api.h"
#include "console/video/gpu.h"
#include "console/video/gpu_device.h"
#include "console/video/renderer.h"
#include "port/scratch_folder.h"
#include "shared/settings/file_replace.h"
#include "shared/sdl/compat.h"

namespace port {

namespace {

// Just above 4:3 (1.3333), so a 4:3 setting with a little rounding does not count as wide.
constexpr float kWideThreshold = 1.34f;

std::vector<uint32_t> ParseSyncPoints(const char* text) {
  std::vector<uint32_t> points;
  const char* p = text;
  for (;;) {
    char* end = nullptr;
    // Base 16, with or without 0x: "06060DF0 060D6D78" gives two points.
    const unsigned long v = std::strtoul(p, &end, 16);
    if (end == p) {
      // Nothing read where a number should stand counts as 0 (so a text that does not begin
      // with a number gives the single point 0); an empty text gives none.
      if (*p) points.push_back(0);
      break;
    }
    points.push_back(uint32_t(v));
    p = end;
    while (*p == ',' || *p == ' ') ++p;
    // A separator at the end adds no point: "10," gives 0x10 alone.
    if (!*p) break;
  }
  return points;
}

// Whether a file can be made at `path` when the run ends: its folder exists and takes new files.
bool CanWriteBeside(const std::string& path, std::string& why) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string where = folder.empty() ? "." : folder.string();
  // Making a file needs write and search permission on the folder, not on the file.
  if (::access(where.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
    return false;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    why = "it is a folder";
    return false;
  }
  return true;
}

// Why the disc path cannot be read at all, in the system's words (a folder, no permission, no
// such file), or empty when it opens as a file: the image readers would otherwise read a folder as
// an empty file or say only that the file did not open.
std::string DiscPathProblem(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe. A folder
  // also opens without error for reading, so fstat has to tell it apart.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return folder ? std::strerror(EISDIR) : std::string();
}

}  // namespace

uint32_t WidescreenExtra(float aspect) {
  // Worked for 16:9: 625.78 * 0.75 - 352 = 117.33, halved 58.67, rounded 59. An aspect not above
  // the threshold takes the same 625.7778, so switching the feature on with a 4:3 setting widens
  // to 16:9.
  const float base = aspect > kWideThreshold ? 352.0f * aspect : 625.7778f;
  return uint32_t((base * 0.75f - 352.0f) * 0.5f + 0.5f);
}

bool IsSoftwareRasteriser(const std::string& renderer) {
  std::string name = renderer;
  // Names are matched in lower case and anywhere in the text, so "GDI Generic" is found.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer", "gdi generic"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

// Turns the extra dots back into a shape: 0 gives 4/3, and 59 gives 470 / 352 * 4 / 3 = 1.78.
// Whole dots make it differ a little from the aspect asked for.
float PictureAspectOf(uint32_t extra) { return (2.0f * float(extra) + 352.0f) / 352.0f * 4.0f / 3.0f; }

// Defined here because the header only forward-declares the machine and GPU types, which
// unique_ptr needs complete to destroy.
Port::Port() = default;

Port::~Port() {
  // The runtime's and the player's callbacks point into this port: nothing may reach them later.
  nemrecomp::SetDiscFileReader(nullptr);
  nemrecomp::SetExtraDiscFileReader(nullptr);
  nemrecomp::SetDiscFileLister(nullptr);
  nemrecomp::SetDiscSectorReader(nullptr);
  nemrecomp::SetPadReader(nullptr);
  nemrecomp::music::Stop();
  nemrecomp::music::SetDisc({});
  nemrecomp::music::SetReplacement({});
  if (audioDump_) std::fclose(audioDump_);
  if (hashLog) std::fclose(hashLog);
}

void Port::Sample(int16_t left, int16_t right) {
  // Sound made while running ahead is not hashed, dumped or played, so soundHash leaves those
  // samples out.
  if (nemrecomp::RunningAhead()) return;
  // The casts to uint16_t stop sign extension: -1 is mixed in as 0xFFFF.
  soundHash = nemrecomp::FnvMix(nemrecomp::FnvMix(soundHash, uint16_t(left)), uint16_t(right));
  // The environment is asked once, not for each sample; a failed open leaves the dump off.
  if (!audioDumpChecked_) {
    audioDumpChecked_ = true;
    if (const char* path = std::getenv("NEMRECOMP_AUDIO_DUMP")) audioDump_ = std::fopen(path, "wb");
  }
  if (audioDump_) {
    // Low byte first and left before right: a sample of -2 is written as FE FF.
    const uint8_t b[4] = {uint8_t(left), uint8_t(uint16_t(left) >> 8), uint8_t(right), uint8_t(uint16_t(right) >> 8)};
    std::fwrite(b, 1, 4, audioDump_);
  }
  if (audioOut) audioOut(left, right, audioUser);
}

bool Port::OpenDiscFiles() {
  if (const std::string problem = DiscPathProblem(options.disc); !problem.empty()) {
    std::fprintf(stderr, "Cannot read '%s' as a Nembra disc image\n", options.disc.c_str());
    std::fprintf(stderr, "disc: cannot open the file: %s\n", problem.c_str());
    return false;
  }
  if (!discFiles.Open(options.disc)) {
    std::fprintf(stderr, "Cannot read '%s' as a Nembra disc image\n", options.disc.c_str());
    if (!discFiles.error.empty()) std::fprintf(stderr, "disc: %s\n", discFiles.error.c_str());
    return false;
  }
  if (!options.extraDisc.empty()) {
    // A second disc that does not open is reported but does not fail the start; extraDiscOpen then
    // keeps the readers below away from it.
    extraDiscOpen = extraDiscFiles.Open(options.extraDisc);
    if (!extraDiscOpen)
      std::fprintf(stderr, "Cannot read '%s' as a Nembra disc image (the second disc); going on without it\n",
                   options.extraDisc.c_str());
  }
  nemrecomp::SetDiscFileReader([this](const std::string& name, std::vector<uint8_t>& out) {
    // The second disc is asked when the first cannot give the file, so the first wins for a name
    // both hold.
    return discFiles.Read(name, out) || (extraDiscOpen && extraDiscFiles.Read(name, out));
  });
  nemrecomp::SetExtraDiscFileReader([this](const std::string& name, std::vector<uint8_t>& out) {
    return extraDiscOpen && extraDiscFiles.Read(name, out);
  });
  nemrecomp::SetDiscFileLister([this](bool extra) {
    std::vector<std::string> names;
    if (extra && !extraDiscOpen) return names;
    // Both arms are lvalues of one type, so the choice is a reference and no disc object is
    // copied.
    for (const auto& [name, file] : (extra ? extraDiscFiles : discFiles).files) names.push_back(name);
    return names;
  });
  return true;
}

void Port::OpenSoundtrack() {
  // A game that lists no music still gets a soundtrack when the options name a folder.
  if (nemrecomp::TheGame()->music.empty() && options.soundtrackFolder.empty()) return;
  const std::string folder = Soundtrack::Folder(options.soundtrackFolder, options.settings);
  if (folder.empty()) return;
  const int n = soundtrack.Open(folder);
  if (n != 0) std::fprintf(stderr, "soundtrack: %d %s from %s\n", n, n == 1 ? "song" : "songs", folder.c_str());
  soundtrack.on = nemrecomp::FeatureOn("custom_soundtrack");
  nemrecomp::music::SetReplacement(soundtrack.AsReplacement());
}

void Port::ApplyWidescreen(bool on) {
  widescreenApplied = on;
  // Only the GPU path draws the wider picture; in software the shape stays 4:3.
  if (!gpu || !renderer) return;
  const uint32_t extra = on ? WidescreenExtra(options.aspect) : 0;
  const float aspect = PictureAspectOf(extra);
  nemrecomp::SetPictureAspect(aspect);
  gpu->aspect = extra ? aspect : 1.3333334f;
  // With 59 extra dots the width is 4 * 59 + 704 = 940: two output pixels a dot on each side. A
  // width from the options takes its place.
  gpu->SetOutputSize(options.outputWidth ? options.outputWidth : 4 * extra + 704, options.outputHeight);
  renderer->extraWidth = extra;
}

bool Port::StartGpu() {
  if (!recomp::sdl::Init(recomp::sdl::kInitVideo)) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return false;
  }
  videoStarted_ = true;
  gpuDevice = nemrecomp::video::CreateDevice(std::getenv("NEMRECOMP_GPU_DEBUG") != nullptr);
  // A window's default: OpenGL drawn by the processor runs the GPU path at a fraction of the
  // console's rate while using every core, where the software presenter keeps the full rate.
  if (gpuDevice && options.video.empty() && gpuDevice->gl.GetString) {
    const GLubyte* name = gpuDevice->gl.GetString(GL_RENDERER);
    const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    if (IsSoftwareRasteriser(renderer)) {
      std::fprintf(stderr, "video: OpenGL here is %s, drawn by the processor: drawing in software (--video gpu "
                           "draws on it anyway)\n", renderer.c_str());
      startNote = "OpenGL is drawn by the processor here: drawing in software";
      nemrecomp::video::DestroyDevice(gpuDevice);
      gpuDevice = nullptr;
      // gpu is still null, so StartRun takes its software branch; true means that the run can go
      // on.
      return true;
    }
  }
  gpu = std::make_unique<nemrecomp::video::Gpu>();
  if (!gpuDevice || !gpu->Init(gpuDevice)) {
    std::fprintf(stderr, "No GPU renderer (%s): drawing in software\n", SDL_GetError());
    gpu->Shutdown();
    gpu.reset();
    return true;
  }
  gpu->internalScale = options.internalScale > 0 ? uint32_t(options.internalScale) : 0;
  // Needs both gpu and renderer set, else it returns before it sizes the output.
  ApplyWidescreen(options.aspect > kWideThreshold);
  renderer->wideSplits.clear();
  for (const nemrecomp::WideSplit& w : nemrecomp::TheGame()->wideSplits)
    renderer->wideSplits.push_back({w[0], w[1], w[2], w[3], w[4]});
  return true;
}

void Port::SetWideSplitsOn() {
  if (!renderer) return;
  const nemrecomp::Game* g = nemrecomp::TheGame();
  // Without the game's hooks the splits count as on and the rotation as not widened.
  renderer->wideSplitsOn = g->wideSplitsOn ? g->wideSplitsOn() : 1;
  renderer->rotationWidened = g->sceneProbe ? g->sceneProbe() : 0;
}

bool Port::MakeScratchRun(const std::string& imageName) {
  const std::string parent = TemporaryFolder();
  SweepScratchFolders(parent);
  scratchFolder_ = MakeScratchFolder(parent, long(::getpid()));
  if (scratchFolder_.empty()) return false;
  options.backup = scratchFolder_ + "/" + imageName;
  temporaryBackup = true;
  return true;
}

// Compares the whole image with the copy taken at the start, so saves put back to their old bytes
// count as no change.
bool Port::SavedSomething() const { return stateSaved_ || nemrecomp::hle::BackupImage().Image() != openedSaves_; }

bool Port::Init() {
  if (StartRun()) return true;
  DropTemporaryBackup();
  return false;
}

bool Port::StartRun() {
  {
    // The shown picture is the old machine's renderer's buffer.
    std::lock_guard<std::mutex> lock(pictureMutex);
    picture = nullptr;
    pictureWords = 0;
    pictureWidth = pictureHeight = 0;
  }
  // Destroys the old machine first; a bare assignment would build the new one while the old still
  // stands.
  machine.reset();
  machine = std::make_unique<nemrecomp::machine::Machine>();
  nemrecomp::RegisterGame();
  RegisterPortFeatures();
  menu.settingsPath = options.settings;
  menu.statePath = [this](int slot) { return StatePath(slot); };
  // Widescreen is stated either way: an aspect of 1.78 adds ",widescreen", one of 1.33 adds
  // ",-widescreen".
  nemrecomp::LoadFeatures(options.settings,
                          options.features + (options.aspect > kWideThreshold ? ",widescreen" : ",-widescreen"));
  if (!OpenDiscFiles()) return false;
  nemrecomp::music::SetDisc({[this](int track) { return unsigned(discFiles.AudioSectors(track)); },
                             [this](int track, unsigned sector, uint8_t* out) {
                               return discFiles.ReadAudioSector(track, sector, out);
                             }});
  OpenSoundtrack();
  nemrecomp::SetDiscSectorReader([this](unsigned sector, uint8_t* out) {
    // Addresses here begin at 150, the two seconds before a CD's first track at 75 sectors a
    // second: 150 reads image sector 0 and lower ones fail.
    return sector >= 150 && discFiles.ReadSector(sector - 150, out);
  });
  // port & 1 keeps the index inside the two-entry array, and the mask clears the low three bits.
  // The pads are atomics, so another thread may set them.
  auto readPad = [this](int port) { return uint16_t(pads[port & 1].load() & 0xFFF8); };
  nemrecomp::SetPadReader(readPad);
  machine->discTracks.clear();
  for (const DiscImage::Track& t : discFiles.image.tracks)
    machine->discTracks.push_back({uint8_t(t.number), uint8_t(t.audio ? 0 : 4), 0, t.start});
  machine->leadOut = uint32_t(discFiles.image.leadOut);
  machine->readPad = readPad;
  if (!options.bios.empty()) std::fprintf(stderr, "(--bios is not used: this build has its own start-up code)\n");

  nemrecomp::hle::BootImage boot;
  boot.bootArea = discFiles.systemArea;
  if (!discFiles.ReadFirstFile(boot.firstFile)) {
    std::fprintf(stderr, "Cannot read the start-up program from the disc image '%s'\n", options.disc.c_str());
    return false;
  }
  // Bytes 240 to 243 hold the address, high byte first: 06 00 40 00 gives 0x06004000. A shorter
  // area leaves loadAddress as it was.
  if (boot.bootArea.size() >= 244) {
    const uint8_t* p = boot.bootArea.data() + 240;
    boot.loadAddress = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }
  // The hook gets bare pointers into boot, so it runs before Install is handed the buffers by
  // move.
  if (const auto taken = nemrecomp::TheGame()->programLoaded)
    taken({boot.bootArea.data(), boot.bootArea.size(), boot.firstFile.data(), boot.firstFile.size(), boot.loadAddress});
  nemrecomp::hle::Install(*machine, std::move(boot));

  if (options.backup.empty()) {
    // A scratch run: its backup image and its state slots go in a folder of its own, which no
    // other user can enter and no other run shares, and which goes at the run's end.
    if (!MakeScratchRun("backup.bin")) {
      std::fprintf(stderr, "Cannot make a temporary backup memory image: %s\n", std::strerror(errno));
      return false;
    }
  }
  std::error_code ec;
  const std::filesystem::path backupFolder = std::filesystem::path(options.backup).parent_path();
  if (!backupFolder.empty()) std::filesystem::create_directories(backupFolder, ec);
  nemrecomp::hle::OpenBackup(options.backup);
  openedSaves_ = nemrecomp::hle::BackupImage().Image();

  renderer = machine->renderer.get();
  // With no --video choice a window tries the GPU and a headless run draws in software.
  const bool wantGpu = options.video == "gpu" || (options.video.empty() && !options.headless);
  if (wantGpu && !StartGpu()) return false;
  auto keepPicture = [this](const uint32_t* pixels, uint32_t width, uint32_t height) {
    // Pointer and sizes change under one lock, so a reader holding it never pairs a new buffer
    // with old sizes.
    std::lock_guard<std::mutex> lock(pictureMutex);
    picture = pixels;
    pictureWords = size_t(width) * height;
    pictureWidth = width;
    pictureHeight = height;
    ++pictureSerial;
  };
  if (gpu) {
    renderer->SetMode(nemrecomp::video::Renderer::Gpu, keepPicture, nullptr);
    renderer->bothFields = !std::getenv("NEMRECOMP_INTERLACE");
    const char* floor = std::getenv("NEMRECOMP_FLOOR");
    renderer->floorOn = !(floor && std::strcmp(floor, "image") == 0);
    static const bool noRead = std::getenv("NEMRECOMP_GPU_NO_READ") != nullptr;
    renderer->frameCallback = [this](const nemrecomp::video::Frame& f) {
      gpu->Draw(f);
      // Only a headless run keeps every frame's picture; a window reads it when it needs it.
      if (!options.headless || noRead) return;
      std::vector<uint32_t> pixels;
      // The read fills a local buffer outside the lock, so readers of the shown picture wait for
      // little more than a swap.
      if (!gpu->Read(pixels)) return;
      std::lock_guard<std::mutex> lock(pictureMutex);
      gpuPicture.swap(pixels);
      picture = gpuPicture.data();
      pictureWords = gpuPicture.size();
      pictureWidth = gpu->outputWidth;
      pictureHeight = gpu->outputHeight;
      ++pictureSerial;
    };
  } else {
    renderer->SetMode(nemrecomp::video::Renderer::Software, keepPicture, nullptr);
    auto& features = nemrecomp::TheGame()->features;
    // Software drawing stays 4:3, so the widescreen feature leaves the list. A GPU start that fell
    // back comes here too.
    std::erase_if(features, [](const nemrecomp::Feature& f) { return std::strcmp(f.key, "widescreen") == 0; });
  }

  machine->chip->cdSource = &nemrecomp::music::Next;
  machine->chip->onSample = [this](int16_t l, int16_t r) { Sample(l, r); };
  machine->Reset(true);

  std::string why;
  if (!options.moviePath.empty() && !movie.Load(options.moviePath, &why)) {
    std::fprintf(stderr, "movie: cannot read '%s': %s\n", options.moviePath.c_str(), why.c_str());
    return false;
  }
  if (!options.hashLogPath.empty() && !(hashLog = std::fopen(options.hashLogPath.c_str(), "w"))) {
    std::fprintf(stderr, "hash log: cannot write '%s': %s\n", options.hashLogPath.c_str(), std::strerror(errno));
    return false;
  }
  // Checked now, since an unwritable recording would otherwise come to light when the run is over.
  if (!options.recordPath.empty() && !CanWriteBeside(options.recordPath, why)) {
    std::fprintf(stderr, "movie: cannot record to '%s': %s\n", options.recordPath.c_str(), why.c_str());
    return false;
  }

  unsigned lo = 0, hi = 0;
  std::sscanf("060C0000-060E0000", "%x-%x", &lo, &hi);
  // Keeps the low 27 bits: 0x260C0000 would become 0x060C0000, while the range above passes
  // unchanged.
  machine->syncLow = lo & 0x7FFFFFF;
  machine->syncHigh = hi & 0x7FFFFFF;

  nemrecomp::Options runtimeOptions;
  runtimeOptions.mode = 2;
  runtimeOptions.blockDatabase = options.recordBlocks;
  runtimeOptions.stats = options.stats;
  const char* sync = std::getenv("NEMRECOMP_SYNC_POINTS");
  runtimeOptions.syncPoints = ParseSyncPoints(sync ? sync : "06060DF0 060D6D78");
  // Attach comes last, after each check that can refuse the start, so a refused start never
  // reaches it.
  nemrecomp::Attach(*machine, runtimeOptions);
  return true;
}

}  // namespace port
