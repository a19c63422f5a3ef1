/*
 * Answers one style hint itself, the character that stands in for typed text in a password field,
 * and passes every other hint to the base proxy style.
 */
#pragma once

#include <QProxyStyle>

namespace velmora {

// Masks password characters with "*".
class PasswordStarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace velmora
