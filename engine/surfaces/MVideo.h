#pragma once
// Video surfaces: the widgets that show the decoder's pictures (GUI thread only).
// MVideo is the common contract; a surface owns the frame it holds and frees it
// when the next one arrives or when it is destroyed.
#include "engine/media/Ffmpeg.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPoint>
#include <QSize>
#include <QWidget>

class MVideo {
public:
    virtual ~MVideo() = default;
    // Moves and resizes the surface widget.
    virtual void Place(const QPoint& position, const QSize& size) = 0;
    // Visible exactly when width > 0; a new media shows black until its first picture.
    virtual void Open(int width, int height);
    // Holds the given frame (none shows black) and schedules a repaint.
    virtual void Paint(AVFrame* frame);

    const AVFrame* Frame() const { return frame.get(); }

protected:
    MVideo() = default;
    virtual QWidget* Widget() = 0;
    ff::FramePtr frame;
};

// Raster surface: draws RGB32 pictures that the video graph already scaled.
class MVideoC final : public QWidget, public MVideo {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MVideoC)
public:
    explicit MVideoC(QWidget* parent = nullptr);
    void Place(const QPoint& position, const QSize& size) override;
    QRect Target() const { return target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QWidget* Widget() override { return this; }

private:
    QRect target;
};

// OpenGL surface: uploads the three planes of a YUV 4:2:0 picture and converts to
// RGB in the fragment shader.
class MVideoG final : public QOpenGLWidget, public MVideo, protected QOpenGLFunctions {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MVideoG)
public:
    explicit MVideoG(QWidget* parent = nullptr);
    ~MVideoG() override;
    void Place(const QPoint& position, const QSize& size) override;
    // Texture names of Y, U and V (0 before the GL set-up ran).
    GLuint Texture(int plane) const { return textures[plane]; }
    bool Ready() const { return ready; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    QWidget* Widget() override { return this; }

private:
    QOpenGLShaderProgram program;
    GLuint textures[3] = {0, 0, 0};
    bool ready = false;
};
