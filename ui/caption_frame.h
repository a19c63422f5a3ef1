#pragma once

#include <QGroupBox>

namespace velmora {

// A group box whose caption sits on its frame line, left-indented, the line broken behind
// it; the frame's top runs through the middle of the caption's line, with or without a
// caption. Children keep the positions they are given.
class CaptionFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit CaptionFrame(QWidget* parent = nullptr);

    // The frame line's rectangle and the caption's, in the box's coordinates.
    QRect frameLineRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
