// One row of the WAITING ROOM card for another player: their name, a line on where they are, how
// far, which version they run, where their challenge stands and whether they have the game, and on
// the right their flag with Invite (or Cancel) and Block. Members of launcher::App
// (launcher/app/app.h).
#pragma once
