#pragma once
// Measuring rich text the way a word-wrapped label lays it out. GUI thread only.
#include <QString>

class QFont;

// The height in pixels of `html` in `font`, wrapped at word boundaries to `width`
// pixels, without margins: what a word-wrapped rich-text label of that inner width
// needs. One shared document does the measuring, so nothing is kept per text.
int RichTextHeight(const QString& html, const QFont& font, int width);
