// Arbitrary bytes as a profile file: the reader must neither crash nor touch the list when it
// refuses, and whatever it accepts must survive a save and a second load unchanged.

#include "profiles/profile_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    MonitorControls sentinel;
    sentinel.Number = 99;
    MonitorControlsList list{sentinel};
    if (!ParseProfile(bytes, list))
    {
        if (list != MonitorControlsList{sentinel})
            std::abort();
        return 0;
    }

    const std::string text = ProfileText(list);
    MonitorControlsList again;
    if (!ParseProfile(text, again) || again != list || ProfileText(again) != text)
        std::abort();
    return 0;
}
