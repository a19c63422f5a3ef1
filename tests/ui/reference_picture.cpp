/*
 * Checks a widget's look by grabbing it as an image and comparing it pixel by pixel with a stored
 * PNG. The directories come from environment variables, with defaults under the current directory,
 * and both images are brought to one pixel format before their rows are compared. A separate check
 * asks whether the design's fonts resolve to the expected families, since other glyphs would make
 * the comparison meaningless.
 */
#include "tests/ui/reference_picture.h"

#include "ui/design_font.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace velmora::testing {

namespace {

// A channel that is off by 48 still passes; 49 makes the pixel differ.
constexpr int kChannelTolerance = 48;
constexpr double kDifferingShare = 0.0005;

QString screensDir() {
    QString dir = qEnvironmentVariable("VELMORA_SCREENS_DIR");
    if (dir.isEmpty()) {
        dir = QDir::currentPath() + QStringLiteral("/screens");
    }
    QDir().mkpath(dir);
    return dir;
}

QString referenceDir() {
    const QString dir = qEnvironmentVariable("VELMORA_REFERENCE_DIR");
    return dir.isEmpty() ? QDir::currentPath() + QStringLiteral("/reference") : dir;
}

bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > kChannelTolerance ||
           std::abs(qGreen(a) - qGreen(b)) > kChannelTolerance ||
           std::abs(qBlue(a) - qBlue(b)) > kChannelTolerance;
}

} // namespace

// The message is written only on failure, without a null check, so callers must pass a valid
// pointer.
bool matchesReference(QWidget* widget, const QString& name, QString* message) {
    const QImage taken = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString referencePath = referenceDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    const QString takenPath = screensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    const QString diffPath = screensDir() + QLatin1Char('/') + name + QStringLiteral("-diff.png");
    // Saved before any comparison, so the picture is there after a pass as well as a failure.
    taken.save(takenPath);
    // Only the value 1 turns this on; the call then succeeds without comparing anything.
    if (qEnvironmentVariableIntValue("VELMORA_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(referenceDir());
        taken.save(referencePath);
        return true;
    }
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    // A missing or unreadable file loads as a null image, which stays null through the conversion.
    if (reference.isNull()) {
        *message = QStringLiteral("no reference picture %1; the picture taken is %2")
                       .arg(referencePath, takenPath);
        return false;
    }
    // Must come before the loops, which use the taken picture's size to index both images.
    if (reference.size() != taken.size()) {
        *message = QStringLiteral("%1 is %2x%3, its reference %4 is %5x%6")
                       .arg(takenPath)
                       .arg(taken.width())
                       .arg(taken.height())
                       .arg(referencePath)
                       .arg(reference.width())
                       .arg(reference.height());
        return false;
    }
    // The trip through greyscale drains the colour so the red marks stand out; RGB32 is needed
    // again to hold them.
    QImage map =
        reference.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < taken.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(taken.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        auto* m = reinterpret_cast<QRgb*>(map.scanLine(y));
        for (int x = 0; x < taken.width(); ++x) {
            if (differs(a[x], b[x])) {
                ++differing;
                m[x] = qRgb(255, 0, 0);
            }
        }
    }
    // The fraction is cut off: 1024 x 765 allows 391 pixels, while a 40 x 40 picture (0.8) allows
    // none.
    const qint64 allowed = qint64(double(taken.width()) * taken.height() * kDifferingShare);
    if (differing > allowed) {
        map.save(diffPath);
        *message = QStringLiteral("%1 pixels differ (at most %2 may): picture taken %3, "
                                  "reference %4, differences in red %5")
                       .arg(differing)
                       .arg(allowed)
                       .arg(takenPath, referencePath, diffPath);
        return false;
    }
    return true;
}

QString faceNotShipped() {
    struct Face {
        const char* design;
        const char* shipped;
    };
    const Face faces[] = {{"MS Sans Serif", "Liberation Sans"},
                          {"Arial", "Liberation Sans"},
                          {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"},
                          {"System", "Liberation Sans"}};
    for (const Face& f : faces) {
        // QFontInfo reports the family actually used, where the QFont would only repeat the one
        // requested.
        const QFontInfo info(designFont(f.design, 16));
        if (info.family() != QLatin1String(f.shipped)) {
            return QStringLiteral("%1 resolves to %2, not %3")
                .arg(QLatin1String(f.design), info.family(), QLatin1String(f.shipped));
        }
    }
    return {};
}

} // namespace velmora::testing
