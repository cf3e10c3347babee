/*
 * A PanelView that keeps what the panel code sets in plain public fields, so tests can read it and
 * set it up directly. Selectors are a map of item lists; sliders, texts, tooltips and enabled
 * states are arrays indexed by the control's number. Calls whose order tests check are appended as
 * strings to an Events vector held by reference, which the simulated monitors' call hook writes to
 * as well. Dialogs and the Ctrl key are answered from fields, and AnswerReset is a callback that
 * runs while the confirmation is open.
 */
#pragma once

#include "panel/panel_layout.h"
#include "panel/panel_view.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvora
{

// Equality and printing let EXPECT_EQ compare placed rectangles and show them when a check fails.
inline bool operator==(const UnitRect& a, const UnitRect& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

inline std::ostream& operator<<(std::ostream& out, const UnitRect& r)
{
    return out << "{" << r.X << ", " << r.Y << ", " << r.Width << ", " << r.Height << "}";
}

} // namespace kelvora

namespace kelvora::test
{

// The control's enum value, used to index the per-control arrays.
inline int Index(Control control)
{
    return static_cast<int>(control);
}

// Keeps ASCII and turns every other unit into '?', so event strings compare as plain text.
inline std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A panel of plain fields. Calls whose order matters are also written to Events, a log that the
// fixture shares with the simulated monitors' call hook.
class FakePanelView : public PanelView
{
  public:
    // Items pair the shown text with the item's data; Selected is -1 when nothing is selected.
    struct Selector
    {
        std::vector<std::pair<std::u16string, std::int64_t>> Items;
        int Selected = -1;
    };

    // Every control starts with the text its layout spec gives it, and every control starts
    // enabled.
    explicit FakePanelView(std::vector<std::string>& events) : Events(events)
    {
        for (const ControlSpec& spec : PanelControls())
            Texts[Index(spec.Id)] = std::u16string(spec.Text);
        Enabled.fill(true);
    }

    // A reference, so the vector passed in must outlive the view; the fixture and the simulator
    // hook append to the same log.
    std::vector<std::string>& Events;

    std::map<Control, Selector> Selectors{{Control::MonitorSelector, {}},
                                          {Control::InputSelector, {}},
                                          {Control::TemperatureSelector, {}}};
    // Positions are stored as 64-bit values but read back through SliderPosition as int.
    std::array<std::int64_t, ControlCount> Positions{};
    std::array<int, ControlCount> PageSizes{};
    std::array<std::u16string, ControlCount> Texts;
    std::array<std::u16string, ControlCount> ToolTips;
    std::array<bool, ControlCount> Enabled{};
    std::map<Control, UnitRect> Placed;
    int WidthUnits = PanelWidth;
    int InnerHeight = CollapsedHeight;
    std::vector<MenuDefinition> Menus;
    int MenuBuilds = 0;

    bool CtrlDown = false;
    std::function<bool()> AnswerReset = [] { return true; }; // runs while the box is "open"
    std::u16string TextAnswer;
    std::vector<std::u16string> Asked; // title, prompt, default text of each AskText
    std::size_t AskedMaxLength = 0;
    std::u16string InformationTitle, InformationText;
    std::u16string Folder = u"C:\\Program Files\\Kelvora\\";
    std::map<std::u16string, std::int64_t> Files; // path -> size
    std::vector<std::u16string> OpenedDocuments;
    std::vector<std::pair<std::u16string, std::u16string>> StartedPrograms;
    int QuitRequests = 0;

    int SelectedIndex(Control selector) override { return Selectors.at(selector).Selected; }
    // An index outside the items stores -1, as an empty selector would; the log records the index
    // asked for, not the one stored.
    void SelectIndex(Control selector, int index) override
    {
        Selector& s = Selectors.at(selector);
        s.Selected = index >= 0 && index < static_cast<int>(s.Items.size()) ? index : -1;
        Log("SelectIndex", selector, index);
    }
    // Empty text when nothing is selected.
    std::u16string ShownText(Control selector) override
    {
        const Selector& s = Selectors.at(selector);
        return s.Selected < 0 ? u"" : s.Items[s.Selected].first;
    }
    int ItemCount(Control selector) override
    {
        return static_cast<int>(Selectors.at(selector).Items.size());
    }
    // -1 for an index outside the items.
    std::int64_t ItemData(Control selector, int index) override
    {
        const Selector& s = Selectors.at(selector);
        return index >= 0 && index < static_cast<int>(s.Items.size()) ? s.Items[index].second : -1;
    }
    // Assigning an empty Selector drops the items and also resets Selected to -1.
    void ClearItems(Control selector) override
    {
        Selectors.at(selector) = {};
        Log("ClearItems", selector);
    }
    // Not logged, so filling a selector adds only its ClearItems and SelectIndex events.
    void AppendItem(Control selector, std::u16string_view text, std::int64_t data) override
    {
        Selectors.at(selector).Items.emplace_back(std::u16string(text), data);
    }

    int SliderPosition(Control slider) override
    {
        return static_cast<int>(Positions[Index(slider)]);
    }
    // Stores the position clamped to 0..100 but logs the value asked for, so a request of 150
    // stores 100 and logs 150.
    void SetSliderPosition(Control slider, std::int64_t position) override
    {
        Positions[Index(slider)] = std::clamp<std::int64_t>(position, 0, 100);
        Log("SetSliderPosition", slider, position);
    }
    void SetPageSize(Control slider, int pageSize) override
    {
        PageSizes[Index(slider)] = pageSize;
        Log("SetPageSize", slider, pageSize);
    }

    // The control's text is logged so tests can see when a value text changed.
    void SetText(Control control, std::u16string_view text) override
    {
        Texts[Index(control)] = std::u16string(text);
        Events.push_back("SetText " + std::to_string(Index(control)) + " " + Utf8(text));
    }
    void SetToolTip(Control control, std::u16string_view text) override
    {
        ToolTips[Index(control)] = std::u16string(text);
        Log("SetToolTip", control);
    }
    void EnableControl(Control control, bool enabled) override
    {
        Enabled[Index(control)] = enabled;
        Log("EnableControl", control, enabled);
    }
    // Placement is kept for layout checks and is not logged.
    void PlaceControl(Control control, UnitRect units) override { Placed[control] = units; }

    int ClientWidthUnits() override { return WidthUnits; }
    // Logged because tests check that the resize comes before a monitor write.
    void SetInnerHeight(int units) override
    {
        InnerHeight = units;
        Events.push_back("SetInnerHeight " + std::to_string(units));
    }
    void KeepInWorkArea() override { Events.push_back("KeepInWorkArea"); }
    void SetMenuBar(const std::vector<MenuDefinition>& menus) override
    {
        Menus = menus;
        ++MenuBuilds;
    }
    // Returns the text of the first non-separator entry with this id, as stored in the menu, with
    // any "&&" escaping; empty text when no entry has the id.
    std::u16string MenuItemText(std::int64_t id) override
    {
        for (const MenuDefinition& menu : Menus)
            for (const MenuEntry& entry : menu.Entries)
                if (!entry.Separator && entry.Id == id)
                    return entry.Text;
        return {};
    }

    // Each read is logged so a test can prove Ctrl was read only after the confirmation closed.
    bool IsCtrlDown() override
    {
        Events.push_back("IsCtrlDown");
        return CtrlDown;
    }
    // The open and closed markers bracket whatever AnswerReset does, so events logged inside it
    // fall between them.
    bool ConfirmReset(std::u16string_view title, std::u16string_view text) override
    {
        Events.push_back("ConfirmReset " + Utf8(title) + " | " + Utf8(text));
        const bool yes = AnswerReset();
        Events.push_back("ConfirmReset closed");
        return yes;
    }
    // Keeps only the latest question and returns TextAnswer, which the test sets before the call.
    std::u16string AskText(std::u16string_view title, std::u16string_view prompt,
                           std::u16string_view defaultText, std::size_t maxLength) override
    {
        Asked = {std::u16string(title), std::u16string(prompt), std::u16string(defaultText)};
        AskedMaxLength = maxLength;
        return TextAnswer;
    }
    void ShowInformation(std::u16string_view title, std::u16string_view text) override
    {
        InformationTitle = title;
        InformationText = text;
    }

    std::u16string ExecutableFolder() override { return Folder; }
    // -1 stands for a missing file.
    std::int64_t FileSize(std::u16string_view path) override
    {
        const auto found = Files.find(std::u16string(path));
        return found == Files.end() ? -1 : found->second;
    }
    void OpenDocument(std::u16string_view path) override { OpenedDocuments.emplace_back(path); }
    void StartProgram(std::u16string_view program, std::u16string_view arguments) override
    {
        StartedPrograms.emplace_back(program, arguments);
    }
    void RequestQuit() override { ++QuitRequests; }

    // Events that changed what a control shows.
    std::vector<std::string> ControlChanges() const
    {
        std::vector<std::string> changes;
        for (const std::string& event : Events)
            if (event.starts_with("Set") || event.starts_with("Select") ||
                event.starts_with("Enable") || event.starts_with("Clear"))
                changes.push_back(event);
        return changes;
    }

  private:
    // Format is call, control number and value, with the value 0 when the call has none.
    void Log(const char* call, Control control, std::int64_t value = 0)
    {
        Events.push_back(std::string(call) + " " + std::to_string(Index(control)) + " " +
                         std::to_string(value));
    }
};

} // namespace kelvora::test
