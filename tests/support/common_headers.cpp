// The precompiled common headers need a target of their own that the tests reuse them from; as a
// program it is compiled as the tests are, and never run.
#include "tests/support/common_headers.h"

int main() { return 0; }
