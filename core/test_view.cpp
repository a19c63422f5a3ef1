/*
 * Maps each window element to the exact spelling of its enumerator. The views point at string
 * literals, so they stay valid for the whole program.
 */
#include "core/test_view.h"

namespace velmora {

// The switch has no default, so compilers that check enum switches can warn when a new Element
// lacks a case.
std::string_view elementName(Element element) {
    switch (element) {
    case Element::PaPassword:
        return "PaPassword";
    case Element::GroupBoxUser:
        return "GroupBoxUser";
    case Element::EditUser:
        return "EditUser";
    case Element::GroupBoxPasswrd:
        return "GroupBoxPasswrd";
    case Element::EditPassword:
        return "EditPassword";
    case Element::BtnEnter:
        return "BtnEnter";
    case Element::BtnExit:
        return "BtnExit";
    case Element::gbSex:
        return "gbSex";
    case Element::cbSex:
        return "cbSex";
    case Element::paTest:
        return "paTest";
    case Element::sbShotInstr:
        return "sbShotInstr";
    case Element::bbFinish:
        return "bbFinish";
    case Element::gbQuestions:
        return "gbQuestions";
    case Element::meLeft:
        return "meLeft";
    case Element::meRight:
        return "meRight";
    case Element::bbStart:
        return "bbStart";
    case Element::mInstruction:
        return "mInstruction";
    }
    // Reached only by a value outside the enumerators, which yields an empty view.
    return {};
}

} // namespace velmora
