#include "panel/menu_commands.h"

#include "display/discovery.h"
#include "model/monitor_controls.h"
#include "panel/panel_refresh.h"
#include "profiles/apply_profile.h"
#include "profiles/path_text.h"
#include "profiles/storage_folders.h"

#include "kelvora_version.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora
{

namespace
{

constexpr std::u16string_view ProgramTitle = u"Kelvora";
constexpr std::u16string_view AboutText = u"Kelvora adjusts your monitors over DDC/CI.\n"
                                          u"\n"
                                          u"v" KELVORA_VERSION_TEXT;
constexpr std::u16string_view HelpFileName = u"KelvoraReadme.html";

// A menu takes "&" as the mark of the next letter's shortcut, so "R&D" would read "RD" with the
// D underlined; "&&" shows one "&". The command reads the item's text back, so it undoes this.
std::u16string MenuTextOfName(std::u16string_view name)
{
    std::u16string text;
    for (const char16_t character : name)
    {
        if (character == u'&')
            text += u'&';
        text += character;
    }
    return text;
}

std::u16string NameOfMenuText(std::u16string_view text)
{
    std::u16string name;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        name += text[i];
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&')
            ++i;
    }
    return name;
}

void SaveNamedProfile(PanelView& view)
{
    // A longer name makes a file name or path that the file functions refuse.
    const std::u16string name =
        TrimSpaces(view.AskText(u"Name", u"Name of current monitor settings (ie 'afternoon')", u"",
                                LongestProfileName(UserProfileFolder)));
    if (name.empty())
        return;
    // A failed or refused save needs no report: the rebuilt menu lists what the folder really
    // holds.
    static_cast<void>(SaveMonitorProfile(MonitorSettings, ProfileSavePath(name)));
    BuildMenu(view);
}

// A profile carries the numbers that discovery gave its monitors when it was saved, while the
// selector and the handlers find records by the numbers it gives them now: saved with another
// set of monitors, the panel would show a record of a monitor that is gone, or of another one,
// and write to it. The records of the connected monitors take their present numbers and come
// first, so a lookup by number finds them; the others stay behind them for the next save.
void NumberAsConnected(MonitorControlsList& list)
{
    std::vector<std::pair<const MonitorControls*, std::int64_t>> connected;
    for (const PhysicalMonitor& monitor : PhysicalMonitors)
        if (const MonitorControls* record =
                FindMonitorControls(list, 0, monitor.DevicePath, monitor.Device);
            record &&
            std::ranges::none_of(connected, [&](const auto& c) { return c.first == record; }))
            connected.emplace_back(record, monitor.Number);
    MonitorControlsList ordered;
    for (const auto& [record, number] : connected)
    {
        ordered.push_back(*record);
        ordered.back().Number = number;
    }
    for (const MonitorControls& record : list)
        if (std::ranges::none_of(connected, [&](const auto& c) { return c.first == &record; }))
            ordered.push_back(record);
    list = std::move(ordered);
}

void ApplyProfileItem(PanelView& view, std::int64_t item)
{
    // The identifier only numbers the list; the file is found again by its name.
    if (!LoadProfileByName(NameOfMenuText(view.MenuItemText(item))))
        return;
    ApplyLoadedProfile(MonitorSettings, false);
    NumberAsConnected(MonitorSettings);
    RefreshPanel(view, 1);
}

} // namespace

void BuildMenu(PanelView& view)
{
    MenuDefinition file{u"File",
                        {
                            {MenuSave, u"Save...", false},
                            {MenuBrowseStorage, u"Browse Storage", false},
                            {0, u"", true},
                            {MenuQuit, u"Quit", false},
                            {0, u"", true},
                        }};
    for (ProfileItem& profile : ListProfiles())
        file.Entries.push_back({profile.Id, MenuTextOfName(profile.Text), false});

    const MenuDefinition help{u"Help",
                              {
                                  {MenuHelp, u"Help...", false},
                                  {MenuAbout, u"About", false},
                              }};
    view.SetMenuBar({std::move(file), help});
}

void HandleMenuItem(PanelView& view, std::int64_t item)
{
    switch (item)
    {
    case MenuSave:
        SaveNamedProfile(view);
        break;
    case MenuBrowseStorage:
        view.StartProgram(u"explorer.exe", u"\"" + UserProfileFolder + u"\"");
        break;
    case MenuQuit:
        view.RequestQuit();
        break;
    case MenuHelp:
        ShowHelp(view);
        break;
    case MenuAbout:
        ShowAbout(view);
        break;
    default:
        if (item >= FirstProfileItem)
            ApplyProfileItem(view, item);
        break;
    }
}

void ShowHelp(PanelView& view)
{
    const std::u16string path = view.ExecutableFolder() + std::u16string(HelpFileName);
    if (view.FileSize(path) > 0)
        view.OpenDocument(path);
}

void ShowAbout(PanelView& view)
{
    view.ShowInformation(ProgramTitle, AboutText);
}

} // namespace kelvora
