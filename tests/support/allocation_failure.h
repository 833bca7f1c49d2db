#pragma once
// Runs a table allocation in a child process under an address-space limit far below what it
// asks for, and checks that the engine notes the failure in its log and exits with code 1.
#include <functional>
#include <string>

// setSizes runs first (in the child, before the limit), then allocate, which must not return.
// The test is skipped in sanitizer builds, where memory limits do not work.
void expectAllocationFailureExit(const std::function<void()>& setSizes,
                                 const std::function<void()>& allocate,
                                 const std::string& expectedLog);
