/*
 * Stacks a scaled picture, the name and the version in one column, with a stretch above and
 * another below that share the spare height and so keep the column centred.
 */
#include "player/WLogo.h"

#include "app/Branding.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

WLogo::WLogo(QWidget* parent) : QWidget(parent) {
    // A plain widget paints a style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // With no selector, the rule reaches the child labels as well.
    setStyleSheet(QStringLiteral("background: #000"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();

    auto* logo = new QLabel(this);
    // The aspect ratio is kept: a 220 x 110 picture becomes 110 x 55.
    logo->setPixmap(QPixmap(QStringLiteral(":/skin/logo"))
                        .scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAccessibleName(QString::fromUtf8(AppName));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto* name = new QLabel(QString::fromUtf8(AppName), this);
    name->setFixedHeight(32);
    name->setStyleSheet(QStringLiteral("font-size: 32px; font-weight:bold; height: 5px"));
    layout->addWidget(name, 0, Qt::AlignHCenter);

    auto* version = new QLabel(QStringLiteral("Version ") + QString::fromUtf8(AppVersion), this);
    version->setStyleSheet(QStringLiteral("font-size: 15px"));
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addStretch();
}
