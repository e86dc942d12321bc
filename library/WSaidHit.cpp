#include "library/WSaidHit.h"

#include "app/Config.h"
#include "library/LibraryRules.h"
#include "library/SaidSearch.h"
#include "library/WContent.h"

#include <QHBoxLayout>
#include <QLabel>

WSaidHit::WSaidHit(const CaptionHit& hit, WContent* lesson, QWidget* parent)
    : QPushButton(parent), row(lesson), second(hit.ms < 0 ? -1 : int(hit.ms / 1000)) {
    setObjectName(QStringLiteral("saidHit"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(HitRowText(hit));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(34, 2, 10, 2);
    label = new QLabel(this);
    label->setTextFormat(Qt::RichText); // HitRowHtml: the excerpt escaped, only <b> added
    // In a right-to-left language the row reads from the right under its lesson,
    // whatever the language of what was said: the direction mark starts it there.
    const bool rtl = !Config::Get().ltr;
    label->setText((rtl ? DirectionMark(false) : QString()) + HitRowHtml(hit));
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (rtl || hit.excerpt.isRightToLeft()) label->setLayoutDirection(Qt::RightToLeft);
    box->addWidget(label);
    connect(this, &QPushButton::clicked, this, [this] { emit Pressed(row, second); });
}

QSize WSaidHit::sizeHint() const {
    const QSize inner = label->sizeHint();
    return QSize(inner.width() + 44, inner.height() + 4);
}
