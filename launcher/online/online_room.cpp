#include "launcher/online/online_room.h"

#include "launcher/online/unwaited_jobs.h"
#include "launcher/platform/chime.h"

namespace launcher {

OnlineRoom::OnlineRoom(OnlineLauncher& launcher) : launcher_(launcher), chime_(play_chime) {}

OnlineRoom::~OnlineRoom() {
  // Each job owns copies of what it sends and touches nothing of the launcher.
  leave_running(lobby_job_);
  leave_running(room_job_);
  leave_running(accept_job_);
  leave_running(code_job_);
}

}  // namespace launcher
