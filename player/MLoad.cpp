/*
 * Drives a loading overlay that is built hidden. Each Show call below 1 updates the spinner, text
 * and help button together, and a progress of 1 or more ends in Stop. The stopped flag links the
 * two: Show clears it, Stop sets it.
 */
#include "player/MLoad.h"

#include "app/Branding.h"
#include "controls/WLoad.h"
#include "platform/Platform.h"
#include "player/Overlay.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QString NetworkHelpAddress(const QString& siteAddress) {
    return QStringLiteral("https://") + siteAddress + QStringLiteral("/player/");
}

MLoad::MLoad(QWidget* parent)
    : QFrame(parent), spinner(nullptr), status(new QLabel), help(new QPushButton(tr("Network Help"))) {
    QVBoxLayout* column = OverlayColumn(this);
    spinner = new WLoad(column->parentWidget(), 80, 9, 14, QColor(Branding.c1));
    status->setStyleSheet(QStringLiteral("font-size: 14px"));
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true); // a long text wraps within the box, never runs off it
    status->setTextFormat(Qt::PlainText); // engine texts are never markup
    status->hide();
    help->setCursor(Qt::PointingHandCursor);
    help->hide();
    // The site address is read at the click, not when the overlay is built.
    connect(help, &QPushButton::clicked, this,
            [] { Platform::Get().ShellOpen(QUrl(NetworkHelpAddress(SiteAddress))); });

    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(status);
    column->addWidget(help);
    column->addStretch();
    hide();
}

void MLoad::Show(double progress, const QString& text) {
    // At 1 or above the text is ignored: Show(1, "x") only hides the overlay.
    if (progress >= 1) {
        Stop();
        return;
    }
    // Without this reset, a Stop after a second Show would return early and leave the overlay up.
    stopped = false;
    spinner->SetProgress(progress);
    status->setText(text);
    status->setVisible(!text.isEmpty());
    help->setVisible(!text.isEmpty());
    show();
}

void MLoad::Stop() {
    // Repeated calls do nothing; the flag starts false, so a first Stop runs even before any Show.
    if (stopped) return;
    stopped = true;
    spinner->Stop();
    hide();
}
