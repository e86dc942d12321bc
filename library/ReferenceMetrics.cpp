#include "library/ReferenceMetrics.h"

#include <QFont>
#include <cmath>

int ReferencePointSize(int averageWidth) {
    if (averageWidth <= 0) return 78; // a font without width: keep the nominal size
    return static_cast<int>(std::floor(78.0 / averageWidth * 100));
}

const QFontMetrics& ReferenceMetrics() {
    // Kept for the whole run (never destroyed, so nothing touches the font engine
    // after the application object is gone).
    static const QFontMetrics* const metrics = [] {
        const QFontMetrics probe(QFont(QStringLiteral("kvfont"), 100));
        return new QFontMetrics(
            QFont(QStringLiteral("kvfont"), ReferencePointSize(probe.averageCharWidth())));
    }();
    return *metrics;
}
