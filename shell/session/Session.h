#pragma once
// The session record lives in data/session; this name stays for code written before the move.
#include "data/session/Session.h"
