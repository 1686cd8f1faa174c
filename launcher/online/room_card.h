// The WAITING ROOM card: every other player of the last room answer, one row each, and below them
// the player's own settings that decide whether and how they are in the room (invitations, country,
// blocked players). A member of launcher::App (launcher/app/app.h).
#pragma once
