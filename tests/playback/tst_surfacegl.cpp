// The OpenGL video surface on Xvfb: planes uploaded at their sizes, YUV converted to
// RGB by the shader, the aspect kept.
#include "engine/surfaces/MVideo.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_0>
#include <QtTest>

namespace {
// Drives the OpenGL surface through hiding, opening and painting, then reads back both the
// framebuffer and the textures. This helper builds one-colour planar frames; each plane is filled
// by its line size, padding included, and the chroma planes have h / 2 rows, so h should be even.
// The test hands the frames to Paint and does not free them itself. The surface has to be exposed
// and ready before it is painted, and the texture queries need its context made current.
AVFrame* Yuv(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    memset(f->data[0], y, static_cast<size_t>(f->linesize[0]) * h);
    memset(f->data[1], u, static_cast<size_t>(f->linesize[1]) * (h / 2));
    memset(f->data[2], v, static_cast<size_t>(f->linesize[2]) * (h / 2));
    return f;
}
} // namespace

class TestSurfaceGl : public QObject {
    Q_OBJECT
private slots:
    void drawsYuv();
};

void TestSurfaceGl::drawsYuv() {
    MVideoG v;
    v.Place(QPoint(0, 0), QSize(640, 480));
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTRY_VERIFY(v.Ready());
    v.Open(0, 0);
    QVERIFY(!v.isVisible());
    v.Open(1920, 1080);
    QVERIFY(v.isVisible());
    // Open(0, 0) hid the window and this Open showed it again, so exposure has to be waited for a
    // second time before grabbing.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(QColor(v.grabFramebuffer().pixel(320, 240)), QColor(Qt::black));

    v.Paint(Yuv(1920, 1080, 81, 90, 240)); // a red picture
    const QImage shot = v.grabFramebuffer();
    const QColor mid(shot.pixel(320, 240));
    // With the BT.601 limited-range formula, 81, 90, 240 gives a red of about 1.164 * 65 + 1.596 *
    // 112 = 254, with green and blue near 0. The limits leave room for rounding.
    QVERIFY2(mid.red() > 230 && mid.green() < 30 && mid.blue() < 30, qPrintable(mid.name()));
    // 16:9 in 4:3: black bars above and below (60 rows each)
    QCOMPARE(QColor(shot.pixel(320, 20)), QColor(Qt::black));
    // 640 * 9 / 16 = 360 rows of picture leave 120, so the picture covers rows 60 to 419. Row 460
    // lies in the lower bar and row 70 just inside the picture.
    QCOMPARE(QColor(shot.pixel(320, 460)), QColor(Qt::black));
    QVERIFY(QColor(shot.pixel(320, 70)).red() > 230);

    // chroma planes went up at half size, toward zero
    v.makeCurrent();
    QOpenGLFunctions* gl = v.context()->functions();
    // glGetTexLevelParameteriv is not part of QOpenGLFunctions, so the desktop 1.0 set is needed.
    // It can be null if the context does not offer that version.
    auto* ext = v.context()->versionFunctions<QOpenGLFunctions_1_0>();
    QVERIFY(ext);
    GLint w = 0, h = 0;
    for (int plane = 0; plane < 3; ++plane) {
        gl->glActiveTexture(GL_TEXTURE0 + plane);
        gl->glBindTexture(GL_TEXTURE_2D, v.Texture(plane));
        ext->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        ext->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        QCOMPARE(QSize(w, h), plane == 0 ? QSize(1920, 1080) : QSize(960, 540));
    }
    v.doneCurrent();

    // a grey picture: Y 128, no colour
    v.Paint(Yuv(320, 240, 128, 128, 128));
    // Y 128 gives about 1.164 * 112 = 130 in each channel. This frame is also smaller than the
    // last, so the surface has to cope with a change of size between paints.
    const QColor grey(v.grabFramebuffer().pixel(320, 240));
    QVERIFY2(std::abs(grey.red() - grey.green()) < 6 && std::abs(grey.blue() - grey.green()) < 6 &&
                 grey.green() > 120,
             qPrintable(grey.name()));
}

QTEST_MAIN(TestSurfaceGl)
#include "tst_surfacegl.moc"
