#pragma once

#include "core/test_view.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace velmora::testing {

// A recording TestView: keeps the state a window would show, and a log of every call that
// changes it, so tests can check both what the screen holds and the order of the effects.
class FakeView final : public TestView {
public:
    FakeView() {
        // As the window builds it: the sign-in screen's children hidden, the test screen's shown.
        for (Element e :
             {Element::gbQuestions, Element::meLeft, Element::meRight, Element::bbFinish,
              Element::bbStart, Element::mInstruction, Element::sbShotInstr, Element::paTest,
              Element::PaPassword, Element::EditUser, Element::EditPassword, Element::cbSex}) {
            visible[e] = true;
        }
    }

    void setVisible(Element e, bool v) override {
        visible[e] = v;
        log.push_back(std::string(v ? "show " : "hide ") + std::string(elementName(e)));
    }
    void setText(Element e, std::string_view t) override {
        texts[e] = std::string(t);
        log.push_back("text " + std::string(elementName(e)) + "=" + std::string(t));
    }
    std::string text(Element e) const override {
        auto it = texts.find(e);
        return it == texts.end() ? std::string() : it->second;
    }
    void clearText(Element e) override {
        texts[e].clear();
        log.push_back("clear " + std::string(elementName(e)));
    }
    void disablePasswordMask() override {
        passwordMasked = false;
        log.push_back("unmask");
    }
    void setFocus(Element e) override {
        focus = e;
        log.push_back("focus " + std::string(elementName(e)));
    }
    void setFinishEnabled(bool enabled) override {
        finish = enabled;
        log.push_back(enabled ? "enable bbFinish" : "disable bbFinish");
    }
    bool finishEnabled() const override { return finish; }
    void bringPasswordScreenToFront() override {
        passwordInFront = true;
        log.push_back("front PaPassword");
    }
    void sendPasswordScreenToBack() override {
        passwordInFront = false;
        log.push_back("back PaPassword");
    }
    void setStatusText(StatusPanel p, std::string_view t) override {
        status[static_cast<std::size_t>(p)] = std::string(t);
        log.push_back("status" + std::to_string(static_cast<int>(p)) + "=" + std::string(t));
    }
    int sexIndex() const override { return sex; }
    void setSexIndex(int index) override {
        sex = index;
        log.push_back("sex " + std::to_string(index));
    }
    void closeWindow() override {
        closed = true;
        log.push_back("close");
    }
    void clearInstruction() override {
        instruction.clear();
        log.push_back("instruction clear");
    }
    void setInstructionFont(int px, bool bold, Rgb colour) override {
        instructionPx = px;
        instructionBold = bold;
        instructionColour = colour;
        log.push_back("instruction font " + std::to_string(px) + (bold ? " bold" : ""));
    }
    void centreInstruction() override {
        instructionCentred = true;
        log.push_back("instruction centre");
    }
    void appendInstructionLine(std::string_view line) override {
        instruction.emplace_back(line);
        log.push_back("instruction line " + std::string(line));
    }
    void createScaleButtons() override {
        ++scaleSets;
        down.fill(false);
        captions.fill(kBlack);
        log.push_back("create scale");
    }
    void clearScale() override {
        down.fill(false);
        captions.fill(kBlack);
        log.push_back("clear scale");
    }
    bool scaleButtonDown(int n) const override {
        return scaleSets > 0 && down[static_cast<std::size_t>(n - 1)];
    }
    void setScaleCaptionColour(int n, Rgb colour) override {
        captions[static_cast<std::size_t>(n - 1)] = colour;
    }
    void switchToRussianLayout() override {
        russian = true;
        log.push_back("layout ru");
    }
    void playFinishSound() override { log.push_back("sound finish"); }
    void moveMouse(std::uint16_t x, std::uint16_t y) override {
        log.push_back("mouse " + std::to_string(x) + "," + std::to_string(y));
    }

    // What the button group does on a counted press: that button alone is down.
    void pressScale(int n) {
        down.fill(false);
        down[static_cast<std::size_t>(n - 1)] = true;
    }
    bool isVisible(Element e) const {
        auto it = visible.find(e);
        return it != visible.end() && it->second;
    }

    std::map<Element, bool> visible;
    std::map<Element, std::string> texts;
    std::array<std::string, 2> status;
    std::vector<std::string> instruction;
    std::vector<std::string> log;
    std::array<bool, 5> down{};
    std::array<Rgb, 5> captions{};
    Element focus = Element::PaPassword;
    int sex = -1;
    int scaleSets = 0;
    int instructionPx = 19;
    bool instructionBold = false;
    Rgb instructionColour = kBlack;
    bool instructionCentred = false;
    bool finish = false;
    bool passwordMasked = true;
    bool passwordInFront = false;
    bool closed = false;
    bool russian = false;
};

} // namespace velmora::testing
