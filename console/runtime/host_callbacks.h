// How the runtime reaches the host's disc, files and pads (callbacks the port installs), and the
// operations with which the port manages the dispatcher's state around states and rollback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/types.h"

namespace nemrecomp {

using DiscFileReader = std::function<bool(const std::string& name, std::vector<u8>& bytes)>;
using DiscFileLister = std::function<std::vector<std::string>(bool extra)>;
using DiscSectorReader = std::function<bool(unsigned sector, u8* out)>;
using PadReader = std::function<u16(int port)>;

void SetDiscFileReader(DiscFileReader reader);
void SetExtraDiscFileReader(DiscFileReader reader);
void SetDiscFileLister(DiscFileLister lister);
void SetDiscSectorReader(DiscSectorReader reader);
void SetPadReader(PadReader reader);

bool ReadDiscFile(const std::string& name, std::vector<u8>& bytes);
bool ReadExtraDiscFile(const std::string& name, std::vector<u8>& bytes);
std::vector<std::string> DiscFileNames(bool extra);
bool ReadDiscSector(unsigned sector, u8* out);
u16 ReadPad(int port);

// After a state load: the processors' call state and loop caches start again, and the code epoch
// moves on unless the caller knows no line of translated code changed.
void StateLoaded(bool codeMayDiffer = true);
void KeepDispatcher();
void PutDispatcherBack();
void ResetRunCounts();
void CodeChanged();
// Writes the decode tables for the offline translator; false when the file does not open.
bool DumpDecodeTable(const std::string& path);

}  // namespace nemrecomp
