#pragma once
// The player area of the main window: every page the player can show, stacked at
// its full size, with the title and control bars over them. The main window drives
// it through the operations below (GUI thread only); WMain decides which pages are
// visible, hides the chrome while the user is idle during playback and keeps the
// video letterboxed to its aspect ratio.
//
// Stacking from bottom to top: the video surface, image, loading, exam, text,
// side toggle, error, control bar, logo, title bar.
#include "engine/media/Ffmpeg.h"
#include "engine/playback/MediaItem.h"

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class BButton;
class ExamItem;
class MError;
class MExam;
class MImage;
class MLoad;
class MText;
class MVideo;
class WFoot;
class WHead;
class WLogo;
struct TextItem;

class WMain final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WMain)
public:
    // How long an opening video may play without a picture before the loading page
    // gives way to the surface.
    static constexpr int kFirstPictureWaitMs = 8000;

    // Builds the logo page and the title bar only; BuildPages does the rest.
    explicit WMain(QWidget* parent = nullptr);
    ~WMain() override;

    // Called once the main window has built itself: the other pages, the control
    // bar and the side toggle. Until then the operations below do nothing.
    void BuildPages();

    // Hides every page but the logo and the title bar; clears the video surface.
    void HideAll();
    void ShowLogo();
    // The loading overlay over whatever is shown (progress 0..1; 1 stops it).
    void ShowLoading(double progress, const QString& text);
    void ShowError(int code, int detail, const QString& text);
    // A media item is opening: the loading page stays up, even once loading is done,
    // until the item's first picture is painted (its first frame, or an audio item's
    // picture when it starts). Any other page ends the wait.
    void AwaitPicture();
    // A course was opened: its default picture (relative to `folder`, its data
    // folder) and a video surface that matches the current settings.
    void Prepare(const QString& picture, const QDir& folder);
    // A media item has started with a video of width x height (0 x 0 for audio).
    // An audio item shows `itemPicture`, or the course's picture when it has none.
    void ShowMedia(const MediaItem& item, int width, int height, const QString& itemPicture = QString());
    // The course's picture alone.
    void ShowImage();
    // The exam page with the exam (owned by its row).
    void ShowExam(ExamItem* exam);
    void ShowText(const TextItem& item);
    // A decoded picture for the surface, which takes it over; the first one stops
    // the loading overlay.
    void PaintFrame(AVFrame* frame);
    // true on user activity, false on each idle tick while playing: the chrome
    // hides on the third idle tick and comes back with the next activity.
    void Activity(bool active);
    void SetSideOpen(bool open);
    void SetNarrow(bool narrow);

    bool Ready() const { return ready; }
    bool MediaActive() const { return mediaActive; }
    int IdleTicks() const { return idleTicks; }
    // The widgets the main window connects to or looks at.
    WHead* Head() const { return head; }
    WFoot* Foot() const { return foot; }
    BButton* SideToggle() const { return sideToggle; }
    MError* ErrorPage() const { return error; }
    MLoad* LoadingPage() const { return loading; }
    MImage* ImagePage() const { return image; }
    MText* TextPage() const { return text; }
    MExam* ExamPage() const { return exam; }
    WLogo* LogoPage() const { return logo; }
    MVideo* Surface() const { return surface; }
    QWidget* SurfaceWidget() const { return surfaceWidget; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void UpdateSideIcons();

    bool ready = false;
    bool narrow = false;
    bool sideOpen = true;
    bool surfaceGL = false;
    bool mediaActive = false;
    // An item is opening: the loading page stays up until its first picture is
    // painted (a video's first frame, an audio item's picture), so that neither the
    // course picture nor a black surface shows in between.
    bool awaitingPicture = false;
    // Counts the waits for a first picture, so that a late give-up timer of an
    // earlier item does nothing.
    int awaitSerial = 0;
    // A frame that came before the item's start report: shown once the surface opens.
    ff::FramePtr early;
    bool surfaceOption = false;
    int videoWidth = 1280;
    int videoHeight = 720;
    int surfaceSetting = 0;
    int idleTicks = 0;
    QString picture;
    MVideo* surface = nullptr;        // owned; a child widget of this area
    QWidget* surfaceWidget = nullptr; // the same surface as a widget

    MLoad* loading = nullptr;
    MImage* image = nullptr;
    WHead* head = nullptr;
    WFoot* foot = nullptr;
    MError* error = nullptr;
    MText* text = nullptr;
    MExam* exam = nullptr;
    WLogo* logo = nullptr;
    BButton* sideToggle = nullptr;
};
