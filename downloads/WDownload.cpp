/*
 * Shows one download's state to the eye and to a screen reader. The page's scheduler drives it:
 * SetBusy(false) when the fetch starts, SetProgress as reports arrive, then SetBusy(true) or
 * ShowError at the end. ShowError and Reset alone write state, which decides whether the scheduler
 * may pick the row again. The spinner and error icon are created on first use, so both pointers
 * can be null.
 */
#include "downloads/WDownload.h"

#include "controls/Accessible.h"
#include "controls/BButton.h"
#include "controls/WLoad.h"
#include "downloads/DownloadRules.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace {

class WDownloadAccessible final : public QAccessibleWidget {
public:
    explicit WDownloadAccessible(WDownload* row) : QAccessibleWidget(row, QAccessible::ListItem) {}
    QString text(QAccessible::Text kind) const override {
        // The cast holds because the constructor accepts nothing but a WDownload.
        const auto* row = static_cast<const WDownload*>(widget());
        if (kind == QAccessible::Name) return row->Entry().name;
        if (kind == QAccessible::Value || kind == QAccessible::Description) return row->StatusText();
        return QAccessibleWidget::text(kind);
    }
};

} // namespace

WDownload::WDownload(const DownloadEntry& entry, QWidget* parent) : QWidget(parent), entry(entry) {
    InstallAccessible<WDownload, WDownloadAccessible>();
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    remove = new BButton(QStringLiteral("close"), tr("Delete"), 10, 14, 14, 0, this);
    box->addWidget(remove);
    nameLabel = new QLabel(this);
    // Elided once, to 200 pixels in the label's font at construction.
    nameLabel->setText(nameLabel->fontMetrics().elidedText(entry.name, Qt::ElideRight, 200));
    nameLabel->setToolTip(entry.name);
    box->addWidget(nameLabel);
    box->addStretch(1);
    progress = new QLabel(this);
    box->addWidget(progress);
    // The row is still inside its button's click here, which is why SDownloads::TakeOff uses
    // deleteLater.
    connect(remove, &QPushButton::clicked, this, [this] { emit RemoveRequested(this); });
}

void WDownload::SetBusy(bool done) {
    if (errorIcon) errorIcon->hide();
    if (!spinner) {
        spinner = new WLoad(this, 14, 3, 0, QColor(QStringLiteral("#FFF")));
        layout()->addWidget(spinner);
    }
    spinner->SetProgress(done ? 1 : 0);
}

void WDownload::ShowError(int type, int code) {
    // Must come first: it hides the icon shown again below, and creates the spinner, so the icon
    // always lands to its right in the layout.
    SetBusy(true);
    state = type;
    // Type -1 leaves no icon and keeps the row eligible.
    if (type <= 0) return;
    if (!errorIcon) {
        errorIcon = new QLabel(this);
        errorIcon->setPixmap(QIcon(QStringLiteral(":/img/error.svg")).pixmap(16, 16));
        errorIcon->setContentsMargins(0, 0, 0, 2);
        layout()->addWidget(errorIcon);
    }
    errorIcon->show();
    switch (type) {
    case 1:
        errorIcon->setToolTip(tr("File Space."));
        break;
    case 2:
        errorIcon->setToolTip(tr("File Open %1.").arg(code));
        break;
    case 3:
        errorIcon->setToolTip(tr("File Write %1.").arg(code));
        break;
    case kCourseMissing:
        errorIcon->setToolTip(tr("Course Missing."));
        break;
    case kNoProgress:
        errorIcon->setToolTip(tr("File Stalled."));
        break;
    default:
        break;
    }
}

// Clearing notBefore as well lets the Next() that follows in ResetErrors take the row without
// waiting.
void WDownload::Reset() {
    state = 0;
    idleEnds = 0;
    notBefore = QDeadlineTimer(0);
    if (errorIcon) errorIcon->hide();
}

void WDownload::SetProgress(const QString& text) {
    progress->setText(text);
}

QString WDownload::Progress() const {
    return progress->text();
}

QString WDownload::StatusText() const {
    if (state > 0 && errorIcon) {
        const QString tip = errorIcon->toolTip();
        // Without a tooltip, as when a row's first failure is 404, the number itself is read out.
        return tip.isEmpty() ? QString::number(state) : tip;
    }
    return progress->text();
}
