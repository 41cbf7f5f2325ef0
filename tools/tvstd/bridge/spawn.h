// Child runs of this program, one implementation per platform.
#pragma once

#include <string>
#include <vector>

namespace tvstd::tool {

// The path of the running program.
std::string SelfPath();
// Starts program with args (UTF-8), standard streams inherited; 0 on failure.
long long StartChild(const std::string& program, const std::vector<std::string>& args);
// Waits for any one child started here to end: its id and exit code (-1 for
// a child that did not exit normally). False when there is none left.
bool WaitChild(long long* id, int* code);
// How many processors the work may use.
unsigned ProcessorCount();

}  // namespace tvstd::tool
