// Arbitrary UTF-16 text as a command line: the words never hold a quote, and quoting each word
// again gives back the same words.

#include "profiles/command_line_actions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvora;
    std::u16string line;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        line += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    const std::vector<std::u16string> words = SplitCommandLineParameters(line);
    std::u16string quoted = u"kelvora.exe";
    for (const std::u16string& word : words)
    {
        if (word.find(u'"') != std::u16string::npos)
            std::abort();
        quoted += u" \"" + word + u"\"";
    }
    if (SplitCommandLineParameters(quoted) != words)
        std::abort();
    return 0;
}
