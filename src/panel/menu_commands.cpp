#include "panel/menu_commands.h"

#include "model/monitor_controls.h"
#include "panel/panel_refresh.h"
#include "profiles/apply_profile.h"
#include "profiles/path_text.h"
#include "profiles/storage_folders.h"

#include "kelvora_version.h"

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

void SaveNamedProfile(PanelView& view)
{
    const std::u16string name = TrimSpaces(
        view.AskText(u"Name", u"Name of current monitor settings (ie 'afternoon')", u""));
    if (name.empty())
        return;
    // A failed or refused save needs no report: the rebuilt menu lists what the folder really
    // holds.
    static_cast<void>(SaveMonitorProfile(MonitorSettings, ProfileSavePath(name)));
    BuildMenu(view);
}

void ApplyProfileItem(PanelView& view, std::int64_t item)
{
    // The identifier only numbers the list; the file is found again by its name.
    if (!LoadProfileByName(view.MenuItemText(item)))
        return;
    ApplyLoadedProfile(MonitorSettings, false);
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
        file.Entries.push_back({profile.Id, std::move(profile.Text), false});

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
