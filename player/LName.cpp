#include "player/LName.h"

#include "player/WFoot.h"

#include <algorithm>

LName::LName(int cap, QWidget* parent) : QLabel(parent), cap(cap) {
    setTextFormat(Qt::PlainText); // item names are never markup
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void LName::SetName(const QString& text) {
    name = text;
    Fit();
}

QSize LName::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void LName::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void LName::Fit() {
    ensurePolished(); // the style sheet's font is the one to cut in
    // Until a layout has placed it, the label is as wide as the cap allows.
    const int width =
        testAttribute(Qt::WA_Resized) || isVisible() ? std::min(cap, contentsRect().width()) : cap;
    cut = fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, width)) != name;
    setText(ElidedLabelText(this, name, std::max(0, width)));
    setToolTip(cut ? name : QString());
    // A whole name speaks as the label's text; a cut one by the whole name.
    setAccessibleName(cut ? name : QString());
}
