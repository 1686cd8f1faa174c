// The folder of a scratch run (one without --backup): private to the run, holding its backup image
// and state slots, removed at its end; what a killed run left is swept by a later start.
#pragma once

#include <string>

namespace port {

// The system's temporary folder: TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryFolder();

// Makes a new folder of mode 0700 with an unpredictable name that carries `pid` in `parent`;
// empty, with errno set, when it cannot be made.
std::string MakeScratchFolder(const std::string& parent, long pid);

// Removes the scratch folders in `parent` that provably belong to dead runs of this user: a folder
// (not a link) of this user's, named as MakeScratchFolder names them, whose process is gone.
// Returns how many it removed.
int SweepScratchFolders(const std::string& parent);

// Removes a scratch folder and what is in it; nothing outside it, even through links.
void RemoveScratchFolder(const std::string& folder);

}  // namespace port
