// Save and load throughput of profiles of 1, 16 and 1000 monitor records, in memory (the
// format alone) and through the file (the format plus the atomic replace). ProfileBytes is the
// size of the profile, for the throughput in bytes of the file operations.

#include "profiles/profile_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace kelvora
{
namespace
{

// Builds count records numbered from 1; all share the same strings and control values except
// Number and the digit in Device, and a count of zero or less gives an empty list.
MonitorControlsList SampleList(std::int64_t count)
{
    MonitorControlsList list;
    for (std::int64_t i = 1; i <= count; ++i)
    {
        MonitorControls record;
        record.Number = i;
        record.Name = u"QX2710 (Generic PnP Monitor)";
        record.Description = u"Generic PnP Monitor (0, 0 2560 x 1440)";
        // The digit is i mod 10, so for i = 16 it is '6', and records 10 and 20 both get DISPLAY0.
        record.Device = u"\\\\.\\DISPLAY" +
                        std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\\Monitor0";
        record.DevicePath =
            u"\\\\?\\DISPLAY#ABC1234#5&1a2b3c4d&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
        record.MaxBrightness = record.MaxContrast = record.MaxRed = record.MaxGreen =
            record.MaxBlue = record.MaxVolume = 100;
        record.Brightness = 70;
        record.Contrast = 75;
        record.Temperature = 3;
        record.Red = record.Green = record.Blue = 50;
        record.Volume = 30;
        record.Input = 15;
        list.push_back(record);
    }
    return list;
}

// Every run of SaveFile and LoadFile uses this one file in the temporary folder.
std::u16string TemporaryProfilePath()
{
    const auto path = std::filesystem::temp_directory_path() / "kelvora-benchmark.kvpf";
    const std::string text = path.string();
    // Widens byte by byte, so only an ASCII path comes through unchanged.
    return std::u16string(text.begin(), text.end());
}

void WriteText(benchmark::State& state)
{
    const auto list = SampleList(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string text = ProfileText(list);
        // The size from the last iteration serves for the byte rate and the ProfileBytes counter
        // below.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // Bytes processed is iterations times the profile size; for example, 1000 iterations of a
    // 5000-byte profile give 5,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ProfileBytes"] = static_cast<double>(bytes);
}

void ReadText(benchmark::State& state)
{
    const std::string text = ProfileText(SampleList(state.range(0)));
    // Declared once, outside the loop, so every iteration parses into the same list.
    MonitorControlsList list;
    for (auto _ : state)
    {
        if (!ParseProfile(text, list))
            state.SkipWithError("the profile did not parse");
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ProfileBytes"] = static_cast<double>(text.size());
}

void SaveFile(benchmark::State& state)
{
    const auto list = SampleList(state.range(0));
    const auto path = TemporaryProfilePath();
    for (auto _ : state)
    {
        // Each iteration saves to the same path, so after the first one the save replaces an
        // existing file.
        if (!SaveProfile(list, path))
            state.SkipWithError("the profile was not saved");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Taken outside the timed loop from the in-memory text, because SaveProfile reports only
    // success.
    state.counters["ProfileBytes"] = static_cast<double>(ProfileText(list).size());
}

void LoadFile(benchmark::State& state)
{
    const auto path = TemporaryProfilePath();
    const auto saved = SampleList(state.range(0));
    // The file is written once before timing, so the loop measures loads alone.
    if (!SaveProfile(saved, path))
        state.SkipWithError("the profile was not saved");
    MonitorControlsList list;
    for (auto _ : state)
    {
        if (!LoadProfile(list, path))
            state.SkipWithError("the profile was not loaded");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ProfileBytes"] = static_cast<double>(ProfileText(saved).size());
}

// Each benchmark runs with 1, 16 and 1000 records, passed in as state.range(0).
BENCHMARK(WriteText)->Arg(1)->Arg(16)->Arg(1000);
BENCHMARK(ReadText)->Arg(1)->Arg(16)->Arg(1000);
BENCHMARK(SaveFile)->Arg(1)->Arg(16)->Arg(1000);
BENCHMARK(LoadFile)->Arg(1)->Arg(16)->Arg(1000);

} // namespace
} // namespace kelvora

BENCHMARK_MAIN();
