#pragma once

// Programming errors in the toolkit stop the program, in every build type,
// naming the module and the broken condition exactly as written.
[[noreturn]] void stopOnFailedAssertion(const char* module, const char* condition);

#define S_ASSERT(cond) ((cond) ? (void)0 : stopOnFailedAssertion("SWidgets", #cond))
