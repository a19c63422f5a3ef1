#pragma once

#include <QWidget>

namespace velmora {

// A ring in the highlight colour just inside a control's edge while the control has the
// keyboard focus: for text boxes, whose frame the style draws the same focused or not, so
// that where Tab has taken the focus can be seen and not only a text cursor.
class FocusMark : public QWidget {
    Q_OBJECT
public:
    // Marks the control's focus from now on; the mark is the control's child.
    static FocusMark* attach(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusMark(QWidget* control);
    void follow();

    QWidget* control_;
};

} // namespace velmora
