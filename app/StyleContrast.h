#pragma once
// How well a style sheet's texts read: the contrast of a text colour against the
// colour behind it, and the text/background pairs a style sheet sets.
#include <QColor>
#include <QList>
#include <QString>

// The contrast ratio of two colours (1 to 21): the lighter one's relative
// luminance + 0.05 over the darker one's + 0.05 (sRGB, alpha ignored).
double ContrastRatio(const QColor& a, const QColor& b);

// Every text colour a style sheet sets, with the background it is drawn on: the
// rule's own solid background, else that of the nearest enclosing selector of the
// sheet, else `ground` (the background the sheet's widgets sit on); a state's
// background (":selected", ":hover") with the element's text colour; a selection's
// colour with its background. Texts over a gradient or a translucent colour are
// left out (what shows through is not the sheet's).
struct StyleTextPair {
    QString selector;
    QColor text;
    QColor background;
};
QList<StyleTextPair> StyleTextPairs(const QString& sheet, const QColor& ground);
