// Ready-made element lists for seeds, benchmarks and whole-screen tests.
#pragma once

#include "tests/support/project_builder/element_records.h"

#include <vector>

namespace project_builder {

// Kinds 1 to 46 in order, one element each, with texts and options that bring their optional
// fields; 10 of them are list kinds.
std::vector<Element> OneOfEachKind();

} // namespace project_builder
