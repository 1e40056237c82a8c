// The demo project of the main job: a start screen of moving PLC values and a set point, a screen
// of entries, texts in three languages, alarms, macros and a record buffer, for an 800 x 480 panel.
#pragma once

#include "tests/support/project_builder/package.h"

namespace project_builder {

ProjectPackage DemoProject();

} // namespace project_builder
