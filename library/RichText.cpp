#include "library/RichText.h"

#include <QFont>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <QtMath>
#include <memory>

int RichTextHeight(const QString& html, const QFont& font, int width) {
    // Made on first use and kept for the run.
    static QTextDocument* const doc = [] {
        auto* d = new QTextDocument;
        d->setUndoRedoEnabled(false);
        QTextOption option = d->defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        d->setDefaultTextOption(option);
        return d;
    }();
    doc->setDefaultFont(font);
    doc->setHtml(html);
    doc->setDocumentMargin(0);
    doc->setTextWidth(qMax(width, 0));
    const int height = qCeil(doc->size().height());
    doc->clear(); // nothing of the text stays behind
    return height;
}
