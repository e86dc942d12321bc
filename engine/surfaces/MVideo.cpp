/*
 * Paints decoded frames on one of two surfaces, a raster widget or an OpenGL widget. Paint only
 * stores the frame and asks for an update; the drawing happens later in paintEvent or paintGL,
 * which read the stored frame and may do so repeatedly. Both fit the picture into the surface with
 * LetterboxRect and show black when there is no frame or its pixel format is not the one they
 * draw.
 */
#include "engine/surfaces/MVideo.h"

#include "app/Config.h"
#include "engine/playback/PlaybackRules.h"

#include <QPainter>

void MVideo::Open(int width, int height) {
    Q_UNUSED(height);
    Widget()->setVisible(width > 0);
    if (width > 0) Paint(nullptr);
}

void MVideo::Paint(AVFrame* f) {
    // Takes ownership of f and frees the frame held before, so the caller must not use or free f
    // afterwards.
    frame.reset(f);
    Widget()->update();
}

MVideoC::MVideoC(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    target = rect();
}

void MVideoC::Place(const QPoint& position, const QSize& size) {
    move(position);
    resize(size);
    // The corners of a QRect are inclusive, hence the - 1: a size of 640 x 360 gives the corner
    // (639, 359) and a width of 640. Setting it here matters for a hidden widget, whose resize
    // event Qt holds back until it is shown.
    target = QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
}

void MVideoC::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    target = rect();
}

void MVideoC::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!frame || frame->format != AV_PIX_FMT_RGB32 || frame->width <= 0) {
        p.fillRect(target, Qt::black);
        return;
    }
    // The picture fits the surface with its aspect kept; the rest stays black.
    const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0], QImage::Format_RGB32);
    const QRect r = LetterboxRect(frame->width, frame->height, target);
    if (r != target) {
        // The widget is marked opaque, so Qt does not clear it first; bars left unpainted could
        // show old content.
        QRegion rest(target);
        rest -= r;
        for (const QRect& part : rest)
            p.fillRect(part, Qt::black);
    }
    p.drawImage(r, image);
}

namespace {
const char* const VertexSource =
    "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;void main(void) {gl_Position = vIn;tOut = tIn;}";
// GLSL fills a matrix by columns, so this gives r = 1.2y + 1.6v, g = 1.2y - 0.4u - 0.8v and b =
// 1.2y + 2u, after the offsets are taken off. A luma byte of 16 gives 0.063 - 0.07, below 0, and
// is clamped to black.
const char* const FragmentSource =
    "varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
    "void main(void) {vec3 yuv;vec3 rgb;"
    "yuv.x = texture2D(tY, tOut).r - 0.07;"
    "yuv.y = texture2D(tU, tOut).r - 0.5;"
    "yuv.z = texture2D(tV, tOut).r - 0.5;"
    "rgb = mat3(1.2, 1.2, 1.2, 0.0, -0.40, 2.00, 1.6, -0.80, 0.0) * yuv;"
    "gl_FragColor = vec4(rgb, 1.0);}";
const GLfloat Vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// Pairs with Vertices by index. The v coordinate is flipped because the first uploaded row is the
// top of the picture: the bottom left corner (-1, -1) samples (0, 1), the last row.
const GLfloat TexCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
} // namespace

MVideoG::MVideoG(QWidget* parent) : QOpenGLWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MVideoG::~MVideoG() {
    // The names stay 0 if initializeGL never ran. Deleting them needs this widget's context to be
    // current.
    if (textures[0] && context()) {
        makeCurrent();
        glDeleteTextures(3, textures);
        doneCurrent();
    }
}

void MVideoG::Place(const QPoint& position, const QSize& size) {
    move(position);
    resize(size);
}

void MVideoG::initializeGL() {
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);
    QString prefix;
    // OpenGL ES has no default float precision in fragment shaders, so one must be put before the
    // source; desktop GL gets an empty prefix.
    if (context()->isOpenGLES()) {
        const int q = Config::Get().vquality;
        prefix = QStringLiteral("precision %1 float;").arg(q == 3 ? "lowp" : q == 2 ? "mediump" : "highp");
    }
    // A shader that does not compile or link leaves the surface black.
    ready = program.addShaderFromSourceCode(QOpenGLShader::Vertex, VertexSource) &&
            program.addShaderFromSourceCode(QOpenGLShader::Fragment, prefix + FragmentSource);
    // Locations take effect only at the next link, so they are bound before it.
    program.bindAttributeLocation("vIn", 0);
    program.bindAttributeLocation("tIn", 1);
    ready = ready && program.link() && program.bind();
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, TexCoords);
    glEnableVertexAttribArray(1);
    glGenTextures(3, textures);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // The default minifying filter expects mipmaps, which are not uploaded; without this the
        // textures would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (ready) {
        // Each sampler gets the number of its texture unit. Uniforms can be set only while the
        // program is bound, which ready implies here.
        program.setUniformValue("tY", 0);
        program.setUniformValue("tU", 1);
        program.setUniformValue("tV", 2);
    }
    glClearColor(0, 0, 0, 0);
}

void MVideoG::resizeGL(int w, int h) {
    glViewport(0, 0, w, h == 0 ? 1 : h);
}

void MVideoG::paintGL() {
    const qreal ratio = devicePixelRatioF();
    // GL works in device pixels, not widget units: 800 x 450 at a ratio of 1.5 gives 1200 x 675.
    const QRect whole(0, 0, qRound(width() * ratio), qMax(1, qRound(height() * ratio)));
    glViewport(whole.x(), whole.y(), whole.width(), whole.height());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame || !ready || frame->format != AV_PIX_FMT_YUV420P || frame->width <= 0) return;
    // The quad keeps the picture's aspect; the rest stays black.
    const QRect r = LetterboxRect(frame->width, frame->height, whole);
    glViewport(r.x(), r.y(), r.width(), r.height());
    program.bind();
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, TexCoords);
    glEnableVertexAttribArray(1);
    // Rows of one-byte samples need not be multiples of 4, the default alignment: a 426 pixel wide
    // picture has chroma rows of 213 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        const int w = i == 0 ? frame->width : frame->width / 2;
        const int h = i == 0 ? frame->height : frame->height / 2;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // Makes GL step over the padding at the end of each row. The length counts pixels, which
        // equals bytes here because each sample is one byte.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, frame->data[i]);
    }
    // Back to the default, so that later uploads in this context do not inherit the frame's row
    // length.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
