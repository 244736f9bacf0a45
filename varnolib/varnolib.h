// The whole library: every module header of every subsystem.
#pragma once

#include "varnolib/version.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"
#include "varnolib/screen/keys.h"
#include "varnolib/handoff/hotkeys.h"
#include "varnolib/screen/prompts.h"
#include "varnolib/screen/selection.h"
#include "varnolib/screen/numbers.h"
#include "varnolib/handoff/ferry.h"
#include "varnolib/handoff/shell.h"
#include "varnolib/handoff/system_checks.h"
#include "varnolib/handoff/text_layout.h"
#include "varnolib/editor/edit_field.h"
#include "varnolib/editor/panels.h"
