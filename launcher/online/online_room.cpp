#include "launcher/online/online_room.h"

#include "launcher/platform/chime.h"

namespace launcher {

OnlineRoom::OnlineRoom(OnlineLauncher& launcher) : launcher_(launcher), chime_(play_chime) {}

}  // namespace launcher
