/*
 * Registers EnglishEnvironment during static initialization, so GoogleTest sets it up before the
 * tests.
 */
#include "DocumentTestSupport.h"

namespace {
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new vintrel::testing::EnglishEnvironment);
}
