#pragma once

#include <string>
#include <vector>

#include "game/Dialogs.h"

namespace Gamespace {

// What the start screen's card line opens: the card folders that cannot be
// used and the pictures left out of sets, one line each, however many. The
// list scrolls with "Up" and "Down", the arrows, Page Up, Page Down, Home
// and End; "Close" (or Escape) closes it.
class CardProblemsDialog : public BaseDialog {
public:
    static constexpr size_t kVisibleLines = 12;
    explicit CardProblemsDialog(ControlLibrary::DialogMessageObserver* owner);
    void SetLines(std::vector<std::string> lines);
    // Opens at the top of the list.
    void Show(bool on) override;
    void Layout() override;
    void OnMouseClick(int32_t id) override;
    bool HandleKey(int32_t key, bool shift) override;
    std::vector<ControlLibrary::IButtonVO*> KeyButtons() const override {
        return {m_up, m_down, m_close};
    }
    ControlLibrary::IButtonVO* EscapeButton() const override { return m_close; }

    const std::vector<std::string>& GetLines() const { return m_lines; }
    // The first line shown.
    size_t GetTop() const { return m_top; }
    // What shown row `row` reads ("" when empty).
    std::string GetShownLine(size_t row) const;
    ControlLibrary::IButtonVO* GetUpButton() const { return m_up; }
    ControlLibrary::IButtonVO* GetDownButton() const { return m_down; }
    ControlLibrary::IButtonVO* GetCloseButton() const { return m_close; }

private:
    void Scroll(long lines);
    void ShowLines();

    ControlLibrary::IFont* m_font;
    ControlLibrary::IStringVO* m_title;
    std::vector<ControlLibrary::IStringVO*> m_rows;
    ControlLibrary::IButtonVO* m_up;
    ControlLibrary::IButtonVO* m_down;
    ControlLibrary::IButtonVO* m_close;
    std::vector<std::string> m_lines;
    size_t m_top = 0;
};

// "Play" while the chosen set's pictures are checked: the progress, and
// "Cancel" (or Escape) to go back to the start screen. Its owner hides it
// when the check ends and the game starts.
class CardCheckDialog : public BaseDialog {
public:
    explicit CardCheckDialog(ControlLibrary::DialogMessageObserver* owner);
    void Layout() override;
    void OnMouseClick(int32_t id) override;
    void SetText(const std::string& text);
    std::vector<ControlLibrary::IButtonVO*> KeyButtons() const override { return {m_cancel}; }
    ControlLibrary::IButtonVO* EscapeButton() const override { return m_cancel; }
    ControlLibrary::IButtonVO* GetCancelButton() const { return m_cancel; }
    // Whether it was closed with "Cancel" (read once hidden).
    bool Cancelled() const { return m_cancelled; }
    void Show(bool on) override;
    std::string GetText() const;

private:
    ControlLibrary::IStringVO* m_label;
    ControlLibrary::IButtonVO* m_cancel;
    bool m_cancelled = false;
};

}  // namespace Gamespace
