#include "ui/about_box.h"

#include "platform/dialog_border.h"
#include "ui/design_font.h"
#include "ui/design_scale.h"
#include "ui/program_icon.h"
#include "ui/shadow_label.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace velmora {

namespace {

struct LabelSpec {
    const char* name;
    QRect geometry;
    const char* text;
    Qt::Alignment alignment;
    bool wordWrap;
};

// Labels of the inner panel, left, top, width, height within it.
const LabelSpec kLabels[] = {
    {"Label3",
     {53, 24, 206, 52},
     "Пятифакторный опросник личности\nучебная адаптация методики\nкоманды разработчиков Velmora\n"
     "(Демо-версия)",
     Qt::AlignHCenter | Qt::AlignTop,
     false},
    {"Label1", {13, 76, 62, 13}, " Version 2.01", Qt::AlignLeft | Qt::AlignVCenter, false},
    {"Label2", {13, 95, 182, 13}, "© 2026 Velmora", Qt::AlignLeft | Qt::AlignVCenter, false},
    {"Label4", {16, 128, 250, 13}, "Contact points are: ", Qt::AlignCenter, false},
    {"Label5", {16, 147, 250, 13}, "WWW: velmora.example", Qt::AlignCenter, false},
    {"Label6", {8, 164, 250, 13}, "E-Mail: support@velmora.example", Qt::AlignCenter, true},
};

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), okButton_(new QPushButton(this)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(kClientSize);
    setDesignFont(this, designFont("MS Sans Serif", 11), 11);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Framed after it is shown, the box is centred again whenever its frame is off the
    // centre, for a little under a second.
    centring_ = new ReframeWatch(this, 19, [this] {
        const QScreen* screen = testScreen();
        if (!isVisible() || screen == nullptr) {
            return false;
        }
        const QPoint off = frameGeometry().center() - screen->geometry().center();
        if (off.manhattanLength() > 1) {
            centreFrame();
        }
        return true;
    });

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken); // lowered outside, raised inside
    setDesignGeometry(panel, QRect(8, 8, 281, 185));

    auto* web = new ShadowLabel(QStringLiteral("Velmora"), panel);
    web->setObjectName(QStringLiteral("WebLabel"));
    setDesignGeometry(web, QRect(56, 10, 185, 15));
    web->setAlignment(Qt::AlignCenter);
    web->setWordWrap(true);
    setDesignFont(web, designFont("MS Sans Serif", 11, true), 11);
    web->setToolTip(QStringLiteral("Velmora Web Site"));

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("AppIcon"));
    icon->setScaledContents(true);
    setDesignGeometry(icon, QRect(12, 8, 32, 32));
    icon->setToolTip(QStringLiteral("Click twice here!"));
    icon->setAccessibleName(QStringLiteral("Значок программы"));

    for (const auto& spec : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(spec.text), panel);
        label->setObjectName(QString::fromLatin1(spec.name));
        setDesignGeometry(label, spec.geometry);
        label->setAlignment(spec.alignment);
        label->setWordWrap(spec.wordWrap);
        label->setTextFormat(Qt::PlainText);
    }

    auto* rule = new QFrame(panel);
    rule->setObjectName(QStringLiteral("Bevel1"));
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    setDesignGeometry(rule, QRect(5, 120, 271, 2));

    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setText(QStringLiteral("OK"));
    setDesignGeometry(okButton_, QRect(111, 196, 75, 25));
    okButton_->setDefault(true);
    okButton_->setAutoDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &AboutBox::OKButtonClick);
    setDesignScale(DesignScale());
}

void AboutBox::setDesignScale(const DesignScale& scale) {
    const DesignScale own(scale.factor(), QPoint());
    setFixedSize(own.length(kClientSize.width()), own.length(kClientSize.height()));
    own.apply(this);
    auto* icon = findChild<QLabel*>(QStringLiteral("AppIcon"));
    // Drawn again only at a size it was not drawn at.
    const QSizeF drawn = QSizeF(icon->size()) * devicePixelRatio();
    if (drawn != pictureSize_) {
        pictureSize_ = drawn;
        icon->setPixmap(aboutPicture(icon->size(), devicePixelRatio()));
    }
    // A left-aligned label grows to its text, so that no text is clipped at its edge.
    for (const auto& spec : kLabels) {
        if ((spec.alignment & Qt::AlignLeft) && !spec.wordWrap) {
            auto* label = findChild<QLabel*>(QString::fromLatin1(spec.name));
            label->resize(label->size().expandedTo(label->sizeHint()));
        }
    }
}

void AboutBox::showFromMenu() {
    if (isVisible()) {
        return;
    }
    if (scaleSource_ != nullptr) {
        setDesignScale(DesignScale::of(scaleSource_));
    }
    const bool first = !shownBefore_;
    shownBefore_ = true;
    show();
    if (first) {
        centreFrame();
        centring_->start();
    }
}

const QScreen* AboutBox::testScreen() const {
    // The monitor the test is on, which is the only one not covered during the run.
    if (scaleSource_ != nullptr && scaleSource_->screen() != nullptr) {
        return scaleSource_->screen();
    }
    return QGuiApplication::primaryScreen();
}

void AboutBox::centreFrame() {
    const QScreen* screen = testScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame is what the eye centres; until the window manager has framed the box its
    // size is known only from the frame of the window that opened it.
    QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && QApplication::activeWindow() != nullptr &&
        QApplication::activeWindow()->windowHandle() != nullptr) {
        frame = QApplication::activeWindow()->windowHandle()->frameMargins();
    }
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(screen->geometry().center());
    move(outer.topLeft());
}

void AboutBox::showEvent(QShowEvent* event) {
    // The native window exists by now and is not mapped yet: the border is told before the
    // window manager frames it.
    giveDialogBorder(windowHandle());
    QDialog::showEvent(event);
}

void AboutBox::OKButtonClick() {
    hide();
    if (onOk_) {
        onOk_();
    }
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutBox::closeEvent(QCloseEvent* event) {
    // The close button only hides the box; OK's steps do not run.
    event->accept();
    hide();
}

} // namespace velmora
