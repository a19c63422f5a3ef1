#pragma once

#include <QLabel>

namespace velmora {

// A label whose text carries a one-pixel shadow to the right and below, in the button-highlight
// colour.
class ShadowLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
