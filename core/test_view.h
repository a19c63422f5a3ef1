#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The window elements the controller drives. Each one's name is the objectName of its control.
enum class Element {
    PaPassword,
    GroupBoxUser,
    EditUser,
    GroupBoxPasswrd,
    EditPassword,
    BtnEnter,
    BtnExit,
    gbSex,
    cbSex,
    paTest,
    sbShotInstr,
    bbFinish,
    gbQuestions,
    meLeft,
    meRight,
    bbStart,
    mInstruction,
};

constexpr Element kAllElements[] = {
    Element::PaPassword,   Element::GroupBoxUser, Element::EditUser,    Element::GroupBoxPasswrd,
    Element::EditPassword, Element::BtnEnter,     Element::BtnExit,     Element::gbSex,
    Element::cbSex,        Element::paTest,       Element::sbShotInstr, Element::bbFinish,
    Element::gbQuestions,  Element::meLeft,       Element::meRight,     Element::bbStart,
    Element::mInstruction,
};

std::string_view elementName(Element element);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

enum class StatusPanel { Progress = 0, Hint = 1 };

// Everything the controller needs of the window. Texts are UTF-8.
class TestView {
public:
    virtual ~TestView() = default;

    // Element operations.
    virtual void setVisible(Element element, bool visible) = 0;
    // A group box's caption or a text box's whole text.
    virtual void setText(Element element, std::string_view text) = 0;
    virtual std::string text(Element element) const = 0;
    virtual void clearText(Element element) = 0;
    virtual void disablePasswordMask() = 0;
    virtual void setFocus(Element element) = 0;
    virtual void setFinishEnabled(bool enabled) = 0;
    virtual bool finishEnabled() const = 0;
    virtual void bringPasswordScreenToFront() = 0;
    virtual void sendPasswordScreenToBack() = 0;
    virtual void setStatusText(StatusPanel panel, std::string_view text) = 0;
    virtual int sexIndex() const = 0; // -1 when none is chosen
    virtual void setSexIndex(int index) = 0;
    virtual void closeWindow() = 0;

    // Rewriting the instruction box in place.
    virtual void clearInstruction() = 0;
    virtual void setInstructionFont(int pixelSize, bool bold, Rgb colour) = 0;
    virtual void centreInstruction() = 0;
    virtual void appendInstructionLine(std::string_view line) = 0;

    // Scale operations; buttons are numbered 1..5 from the left.
    virtual void createScaleButtons() = 0;
    virtual void clearScale() = 0;
    virtual bool scaleButtonDown(int n) const = 0;
    virtual void setScaleCaptionColour(int n, Rgb colour) = 0;

    // Workstation cues.
    virtual void switchToRussianLayout() = 0;
    virtual void playFinishSound() = 0;
    virtual void moveMouse(std::uint16_t x, std::uint16_t y) = 0;
};

} // namespace velmora
