#pragma once

// "/load <name>" and "/save <name>" on the command line: apply or save a profile without any
// user interface, before the single-instance test.

#include <string>
#include <string_view>
#include <vector>

namespace kelvora
{

// Carries out the actions of the process's own command line.
void RunCommandLineActions();

// Carries out the actions strictly from left to right; each keyword takes the next parameter as
// its name, whatever it says.
void RunCommandLineActions(const std::vector<std::u16string>& parameters);

// The words of a command line after the program's own name.
std::vector<std::u16string> SplitCommandLineParameters(std::u16string_view commandLine);

// A name without "\" is a profile in the user folder (".kvpf" appended unless it already ends
// so); a name with "\" is a path used as it is. Environment references are expanded first.
std::u16string CommandLineProfilePath(const std::u16string& name);

} // namespace kelvora
