#include "player/WMain.h"

#include "app/Config.h"
#include "app/WindowSurfaces.h"
#include "controls/BButton.h"
#include "engine/surfaces/MImage.h"
#include "engine/surfaces/MVideo.h"
#include "player/ChromeRules.h"
#include "player/MError.h"
#include "player/MExam.h"
#include "player/MLoad.h"
#include "player/MText.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"

#include <QIcon>
#include <QTimer>

WMain::WMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("main"));
    setMinimumSize(250, 197);
    // Pointer movement produces hover events, which the main window turns into activity.
    setAttribute(Qt::WA_Hover);
    logo = new WLogo(this);
    head = new WHead(this);
}

WMain::~WMain() {
    // The surface goes first, while its parent is still whole.
    delete surface;
}

void WMain::BuildPages() {
    if (ready) return;
    image = new MImage(this);
    loading = new MLoad(this);
    exam = new MExam(this);
    text = new MText(this);
    sideToggle = new BButton(QStringLiteral("side_on"), tr("Toggle Sidebar"), 22, 34, 0, 0, this);
    sideToggle->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.4); border-radius: 3px"));
    sideToggle->hide();
    error = new MError(this);
    foot = new WFoot(this);
    logo->raise();
    head->raise();
    ready = true;
    HideAll();
    UpdateSideIcons();
    Layout();
}

void WMain::HideAll() {
    if (!ready) return;
    mediaActive = false;
    awaitingPicture = false;
    early.reset();
    loading->Stop();
    error->hide();
    exam->hide();
    text->hide();
    image->hide();
    foot->hide();
    sideToggle->hide();
    if (surface) surface->Open(0, 0);
}

void WMain::ShowLogo() {
    if (!ready) return;
    HideAll();
    logo->show();
}

void WMain::ShowLoading(double progress, const QString& status) {
    if (!ready) return;
    // Loading done while an item opens: the page stays until its first picture.
    if (progress >= 1 && awaitingPicture) return;
    logo->hide();
    error->hide();
    loading->Show(progress, status);
}

void WMain::AwaitPicture() {
    if (!ready) return;
    awaitingPicture = true;
    early.reset();
}

void WMain::ShowError(int code, int detail, const QString& message) {
    if (!ready) return;
    HideAll();
    // The logo lies above the error page: an error shown while it is up (the
    // version notices at start-up) must not end up behind it.
    logo->hide();
    error->Show(code, detail, message);
}

void WMain::Prepare(const QString& coursePicture, const QDir& folder) {
    if (!ready) return;
    awaitingPicture = false;
    early.reset();
    loading->Stop();
    exam->SetFolder(folder);
    image->SetFolder(folder);
    text->SetFolder(folder);
    picture = coursePicture;
    image->Show(picture);
    const Config& config = Config::Get();
    if (surface && config.vgpu == surfaceGL && config.vhwd == surfaceOption &&
        config.vquality == surfaceSetting)
        return;
    if (surfaceWidget) {
        // Replaced widgets go through the event loop; until then the old one stays out of sight.
        surfaceWidget->hide();
        surfaceWidget->deleteLater();
    }
    if (config.vgpu) {
        // The window was made without OpenGL while the setting was off.
        AllowOpenGlChildren(this);
        auto* gl = new MVideoG(this);
        surface = gl;
        surfaceWidget = gl;
    } else {
        auto* raster = new MVideoC(this);
        surface = raster;
        surfaceWidget = raster;
    }
    surfaceWidget->lower();
    surface->Open(0, 0);
    surfaceGL = config.vgpu;
    surfaceOption = config.vhwd;
    surfaceSetting = config.vquality;
    Layout();
}

void WMain::ShowMedia(const MediaItem& item, int width, int height, const QString& itemPicture) {
    if (!ready) return;
    mediaActive = true;
    videoWidth = width;
    videoHeight = height;
    foot->SetMedia(item);
    if (item.audio || !surface) {
        // The item's picture is its first picture.
        awaitingPicture = false;
        loading->Stop();
        image->hide();
        if (item.audio)
            image->Show(itemPicture.isEmpty() ? picture : itemPicture);
        else if (surface)
            surface->Open(width, height);
    } else if (awaitingPicture) {
        // The surface (below the pages) waits black for the first frame: the loading
        // page over the course picture stays until PaintFrame.
        surface->Open(width, height);
        if (early) PaintFrame(early.release());
        // A video that plays without a picture (no frame decodes) must not keep the
        // spinner up: after a while the surface shows as it is.
        const int serial = ++awaitSerial;
        QTimer::singleShot(kFirstPictureWaitMs, this, [this, serial] {
            if (serial != awaitSerial || !awaitingPicture || !mediaActive) return;
            awaitingPicture = false;
            loading->Stop();
            image->hide();
        });
    } else {
        loading->Stop();
        image->hide();
        surface->Open(width, height);
    }
    idleTicks = 0;
    foot->show();
    if (head->isHidden()) {
        head->show();
        setCursor(Qt::ArrowCursor);
    }
    Layout();
}

void WMain::ShowImage() {
    if (!ready) return;
    HideAll();
    image->Show(picture);
}

void WMain::ShowExam(ExamItem* item) {
    if (!ready) return;
    HideAll();
    sideToggle->show();
    exam->Show(item);
    Activity(true);
}

void WMain::ShowText(const TextItem& item) {
    if (!ready) return;
    HideAll();
    sideToggle->show();
    text->Show(item);
    Activity(true);
}

void WMain::PaintFrame(AVFrame* frame) {
    if (awaitingPicture && !mediaActive && surface) {
        // Before the start report the surface is not open yet: the frame waits for it.
        early.reset(frame);
        return;
    }
    if (surface)
        surface->Paint(frame);
    else
        av_frame_free(&frame);
    if (awaitingPicture && mediaActive) {
        // The first frame: the picture and the surface change in one paint.
        awaitingPicture = false;
        image->hide();
    }
    if (loading) loading->Stop(); // a stopped overlay stays as it is
}

void WMain::Activity(bool active) {
    if (!ready) return;
    const IdleStep step = NextIdleStep(idleTicks, active);
    idleTicks = step.ticks;
    if (!step.apply) return;
    const bool shown = idleTicks == 0;
    foot->setVisible(mediaActive && shown);
    if (head->isHidden() == shown) {
        head->setVisible(shown);
        setCursor(ChromeCursor(window()->isFullScreen(), shown));
    }
}

void WMain::SetSideOpen(bool open) {
    sideOpen = open;
    if (ready) UpdateSideIcons();
}

void WMain::SetNarrow(bool isNarrow) {
    narrow = isNarrow;
    if (ready && sideOpen) UpdateSideIcons();
}

void WMain::UpdateSideIcons() {
    const QIcon icon(SideIconPath(sideOpen, narrow));
    sideToggle->setIcon(icon);
    foot->SideButton()->setIcon(icon);
    // Named by what a press does now; the tool tips stay as they are.
    sideToggle->setAccessibleName(SideToggleName(sideOpen));
    foot->SideButton()->setAccessibleName(SideToggleName(sideOpen));
}

void WMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void WMain::Layout() {
    const int W = width();
    const int H = height();
    logo->setFixedSize(W, H);
    head->setFixedWidth(W);
    // The bars leave at least half the height to the picture.
    const ChromeBars bars = ChromeBarsFor(H);
    head->SetCompact(bars.compact, bars.head);
    if (!ready) return;
    foot->SetCompact(bars.compact, bars.foot);
    // An audio item has no picture size: the surface keeps its place (and stays hidden).
    if (surface) {
        const QRect r = SurfaceRect(W, H, videoWidth, videoHeight);
        if (!r.isEmpty()) surface->Place(r.topLeft(), r.size());
    }
    for (QWidget* page :
         {static_cast<QWidget*>(loading), static_cast<QWidget*>(exam), static_cast<QWidget*>(text),
          static_cast<QWidget*>(image), static_cast<QWidget*>(error)})
        page->setFixedSize(W, H);
    // The exam and text pages start below the title bar, so that it never covers
    // their headings.
    exam->SetTopSpace(head->height());
    text->SetTopSpace(head->height());
    sideToggle->move(W - 48, H - 48);
    foot->move(0, H - foot->height());
    foot->setFixedWidth(W);
}
