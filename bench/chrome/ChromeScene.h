#pragma once
// The player area as a learner sees it during playback, for the chrome benchmark
// and the pictures: the program's fonts and style sheet, a media item with a title
// and marks, a picture on the raster surface and the bars shown.
#include "engine/media/Ffmpeg.h"
#include "engine/playback/MediaItem.h"

#include <QWidget>
#include <memory>

class QApplication;
class QDir;
class WMain;

namespace scene {

// Fonts, resources, the catalogue and the application style sheet, as start-up
// sets them, and the settings' direction of that catalogue. The catalogue is the
// English one unless QUORVEL_PICTURE_LANGUAGE names another ("Farsi", "Arabic",
// "Kurdi"), for looking at the pictures in that language. Call once after the
// application object exists.
void SetUpApplication(QApplication& app);

// The folder the pictures go to: the first argument, or "docs"; made when missing.
// False, with a line on standard error naming `program`, when it cannot be made.
bool PictureFolder(int argc, char** argv, const char* program, QDir& folder);

// A 1280 x 720 picture of FFmpeg's "testsrc2" source (its `index`-th frame) in the
// raster surface's format, or a plain pattern when the filter is not available.
ff::FramePtr TestPicture(int width, int height, int index);

// A lesson of 10:40 with four marks.
MediaItem Lesson();

// A black window of width x height holding a player area with its pages built,
// playing the lesson at 2:07 at volume 73 with a picture on the surface, shown.
struct Scene {
    std::unique_ptr<QWidget> window;
    WMain* main = nullptr;
};
Scene OpenLesson(int width, int height);

} // namespace scene
