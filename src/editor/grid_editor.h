// Menu choice 4: the program grid editor.
#pragma once

struct Session;

void editProgram(Session& session);
