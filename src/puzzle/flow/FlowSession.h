// The flow's answers to play and presentation: every call of the puzzle session goes to the
// conductor that owns it. GameController installs them for the process.
#pragma once
#include "src/puzzle/session/PuzzleSession.h"

PuzzleSession& FlowSession();
