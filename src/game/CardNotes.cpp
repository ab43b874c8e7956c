#include "game/CardNotes.h"

#include <algorithm>

namespace Gamespace {

namespace {

namespace ProblemsLayout {
constexpr Extent kSize{600, 480};  // the picker's plate
constexpr Spot kTitle{0, -205};
constexpr int32_t kLeft = -270;  // lines start here, from the centre
constexpr int32_t kFirstRowY = -165;
constexpr int32_t kRowStep = 26;
constexpr int32_t kLineWidth = 540;
constexpr Spot kUp{-190, 200};
constexpr Spot kDown{-70, 200};
constexpr Spot kClose{190, 200};
}  // namespace ProblemsLayout

namespace CheckLayout {
constexpr Extent kSize{400, 200};
constexpr Spot kLabel{0, -25};
constexpr Spot kCancel{0, 50};
constexpr Extent kButton{108, 27};
constexpr int32_t kCaptionY = -5;
}  // namespace CheckLayout

constexpr const char* kLineFont = "fonts/UiSans13.txt";

// `text` cut to `width` pixels in `font`, with "..." where it was cut.
std::string Fitted(ControlLibrary::IFont* font, const std::string& text, int32_t width) {
    if (font == nullptr || font->GetTextWidth(text) <= width) {
        return text;
    }
    std::string cut = text;
    while (!cut.empty() && font->GetTextWidth(cut + "...") > width) {
        cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) {
            cut.pop_back();  // never half a character
        }
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) {
            cut.pop_back();
        }
    }
    return cut + "...";
}

}  // namespace

CardProblemsDialog::CardProblemsDialog(ControlLibrary::DialogMessageObserver* owner)
    : BaseDialog(owner) {
    m_dialog->SetSize(ProblemsLayout::kSize.width, ProblemsLayout::kSize.height);
    m_dialog->SetBackgroundImage("images/dialog/dlg_cards.png");
    ControlLibrary::IFont* menuFont = MakeFont(kMenuFont);
    m_font = MakeFont(kLineFont);
    m_title = MakeLabel(MakeFont("fonts/Pristina18.txt"), Tr("Card folders that cannot be used"),
                        Layer::kLabels, kPaleYellow);
    for (size_t r = 0; r < kVisibleLines; ++r) {
        ControlLibrary::IStringVO* row = MakeLabel(m_font, "", Layer::kLabels, kWhite);
        row->SetAlignment(kAlignStart, kAlignCentre);
        m_rows.push_back(row);
    }
    m_up = MakeMenuButton(menuFont, Tr("Up"));
    m_down = MakeMenuButton(menuFont, Tr("Down"));
    for (ControlLibrary::IButtonVO* b : {m_up, m_down}) {
        b->SetBackgroundHidden(false);  // their plates show only with them
    }
    m_close = MakeMenuButton(menuFont, Tr("Close"));
}

void CardProblemsDialog::SetLines(std::vector<std::string> lines) {
    m_lines = std::move(lines);
    m_top = std::min(m_top, m_lines.size() > kVisibleLines ? m_lines.size() - kVisibleLines : 0);
    if (IsShown()) {
        ShowLines();
    }
}

void CardProblemsDialog::Show(bool on) {
    if (on) {
        m_top = 0;
    }
    BaseDialog::Show(on);
    if (on) {
        ShowLines();
        Highlight(-1);
    }
}

void CardProblemsDialog::ShowLines() {
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const size_t line = m_top + r;
        m_rows[r]->SetText(line < m_lines.size()
                               ? Fitted(m_font, m_lines[line], ProblemsLayout::kLineWidth)
                               : std::string());
    }
    const bool scrolls = m_lines.size() > kVisibleLines;
    m_up->SetShown(scrolls);
    m_down->SetShown(scrolls);
    m_up->SetEnabled(scrolls && m_top > 0);
    m_down->SetEnabled(scrolls && m_top + kVisibleLines < m_lines.size());
}

std::string CardProblemsDialog::GetShownLine(size_t row) const {
    std::string text;
    if (row < m_rows.size()) {
        m_rows[row]->GetText(text);
    }
    return text;
}

void CardProblemsDialog::Scroll(long lines) {
    const long last =
        m_lines.size() > kVisibleLines ? static_cast<long>(m_lines.size() - kVisibleLines) : 0;
    m_top = static_cast<size_t>(std::clamp(static_cast<long>(m_top) + lines, 0L, last));
    ShowLines();
}

void CardProblemsDialog::Layout() {
    Place(m_title, ProblemsLayout::kTitle);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        Place(m_rows[r],
              {ProblemsLayout::kLeft,
               ProblemsLayout::kFirstRowY + static_cast<int32_t>(r) * ProblemsLayout::kRowStep});
    }
    Place(m_up, ProblemsLayout::kUp);
    Place(m_down, ProblemsLayout::kDown);
    Place(m_close, ProblemsLayout::kClose);
}

void CardProblemsDialog::OnMouseClick(int32_t id) {
    if (id == m_close->GetId()) {
        Show(false);
    } else if (id == m_up->GetId()) {
        Scroll(-static_cast<long>(kVisibleLines - 1));
    } else if (id == m_down->GetId()) {
        Scroll(static_cast<long>(kVisibleLines - 1));
    }
}

bool CardProblemsDialog::HandleKey(int32_t key, bool shift) {
    const long page = static_cast<long>(kVisibleLines - 1);
    switch (key) {
        case kKeyUp:
            Scroll(-1);
            return true;
        case kKeyDown:
            Scroll(1);
            return true;
        case kKeyPageUp:
            Scroll(-page);
            return true;
        case kKeyPageDown:
            Scroll(page);
            return true;
        case kKeyHome:
            Scroll(-static_cast<long>(m_lines.size()));
            return true;
        case kKeyEnd:
            Scroll(static_cast<long>(m_lines.size()));
            return true;
        default:
            return BaseDialog::HandleKey(key, shift);
    }
}

CardCheckDialog::CardCheckDialog(ControlLibrary::DialogMessageObserver* owner) : BaseDialog(owner) {
    m_dialog->SetSize(CheckLayout::kSize.width, CheckLayout::kSize.height);
    m_dialog->SetBackgroundImage("images/dialog_add_del.png");
    const ButtonStyle style = PromptButtonStyle(MakeFont(kMenuFont), "sounds/menulight.wav");
    m_cancel = MakeChildButton(style, Tr("Cancel"), CheckLayout::kButton, CheckLayout::kCaptionY);
    m_label = MakeLabel(MakeFont(kLineFont), "", Layer::kLabels, kPaleYellow);
}

void CardCheckDialog::Show(bool on) {
    if (on) {
        m_cancelled = false;
    }
    BaseDialog::Show(on);
}

void CardCheckDialog::Layout() {
    Place(m_label, CheckLayout::kLabel);
    Place(m_cancel, CheckLayout::kCancel);
}

void CardCheckDialog::SetText(const std::string& text) {
    m_label->SetText(text);
}

std::string CardCheckDialog::GetText() const {
    std::string text;
    m_label->GetText(text);
    return text;
}

void CardCheckDialog::OnMouseClick(int32_t id) {
    if (id == m_cancel->GetId()) {
        m_cancelled = true;
        Show(false);
    }
}

}  // namespace Gamespace
