// The whole library: every module header of every subsystem.
#pragma once

#include "varnolib/version.h"
