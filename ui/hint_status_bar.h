#pragma once

#include <QStatusBar>

class QLabel;

namespace velmora {

// The test screen's status bar: two sunken panels side by side, the first of a fixed width, the
// second reaching to the right edge; both centre their text.
class HintStatusBar : public QStatusBar {
    Q_OBJECT
public:
    HintStatusBar(int firstPanelWidth, QWidget* parent = nullptr);

    QLabel* panel(int index) const { return panels_[index]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int firstWidth_;
    QLabel* panels_[2];
};

} // namespace velmora
