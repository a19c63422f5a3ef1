#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QScreen;
class QWidget;

namespace velmora {

// Plain windows of ours over every monitor but the test's, for as long as the test runs, so
// that a pointer or a key taken to another monitor reaches nothing there: each is frameless,
// stays above other windows, never takes the focus and has no taskbar entry. The set follows
// the screen list and the test's monitor: a monitor plugged in is covered, one removed loses
// its cover.
class ScreenCovers : public QObject {
public:
    // test: the window whose monitor stays uncovered; the covers take its background colour.
    explicit ScreenCovers(QWidget* test);
    ~ScreenCovers() override;

    void cover();
    void uncover();
    // For tests: the covers now shown.
    std::vector<QWidget*> covers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* test_;
    bool covering_ = false;
    std::vector<QPointer<QWidget>> covers_;
};

} // namespace velmora
