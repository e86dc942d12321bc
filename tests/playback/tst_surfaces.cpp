// The raster video surface and the image page on Qt's offscreen platform.
#include "engine/surfaces/MImage.h"
#include "engine/surfaces/MVideo.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Paints one-colour frames and small test images onto the raster video surface and the image page,
// then grabs the widgets and compares single pixels. This helper allocates the frames; they are
// handed to Paint, and the test does not free them. Sample points are picked from the expected
// layout, just inside or outside an edge, so a shifted or stretched picture is noticed. Each test
// builds its own widgets and folder.
AVFrame* Rgb(int w, int h, QRgb colour) {
    AVFrame* f = av_frame_alloc();
    // RGB32 is packed in native byte order as 0xAARRGGBB, the same as QRgb, so colours can be
    // stored without swapping channels.
    f->format = AV_PIX_FMT_RGB32;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    for (int y = 0; y < h; ++y) {
        // Rows start linesize bytes apart, which may be more than w * 4, so each row's address is
        // worked out anew.
        auto* row = reinterpret_cast<uint32_t*>(f->data[0] + y * f->linesize[0]);
        for (int x = 0; x < w; ++x)
            row[x] = colour;
    }
    return f;
}
} // namespace

class TestSurfaces : public QObject {
    Q_OBJECT
private slots:
    void rasterOpenAndBlack();
    void rasterPaints_data();
    void rasterPaints();
    void imagePage();
    void imageMissing();
};

void TestSurfaces::rasterOpenAndBlack() {
    QWidget area;
    area.resize(1280, 720);
    // Declared after its parent, so it is destroyed first and takes itself off the parent's list
    // of children; the other way round the parent would delete an object on the stack.
    MVideoC v(&area);
    v.Place(QPoint(0, 0), QSize(1280, 720));
    QCOMPARE(v.Target(), QRect(0, 0, 1280, 720));
    area.show();
    v.Open(0, 0);
    QVERIFY(!v.isVisible());
    // Painted while hidden, so that there is an old green picture which the next Open has to
    // discard.
    v.Paint(Rgb(1280, 720, qRgb(10, 200, 30)));
    v.Open(1280, 720); // shows black until the next picture
    QVERIFY(v.isVisible());
    QVERIFY(!v.Frame());
    QImage shot = v.grab().toImage();
    QCOMPARE(shot.pixel(640, 360), qRgb(0, 0, 0));
}

// The bars are half of what the picture leaves free: (480 - 360) / 2 = 60 rows, or (800 - 480) / 2
// = 160 columns.
void TestSurfaces::rasterPaints_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("1:1") << QSize(640, 360) << QSize(640, 360) << QRect(0, 0, 640, 360);
    QTest::newRow("bars top and bottom") << QSize(640, 480) << QSize(640, 360) << QRect(0, 60, 640, 360);
    QTest::newRow("bars left and right") << QSize(800, 360) << QSize(480, 360) << QRect(160, 0, 480, 360);
}

void TestSurfaces::rasterPaints() {
    QFETCH(QSize, surface);
    QFETCH(QSize, picture);
    QFETCH(QRect, drawn);
    MVideoC v;
    v.Place(QPoint(0, 0), surface);
    v.Open(surface.width(), surface.height());
    v.Paint(Rgb(picture.width(), picture.height(), qRgb(200, 40, 10)));
    // A second colour shows that the newest frame is the one drawn.
    v.Paint(Rgb(picture.width(), picture.height(), qRgb(10, 200, 30))); // the first is freed
    const QImage shot = v.grab().toImage();
    QCOMPARE(shot.size(), surface);
    // QRect's bottomRight is the last pixel inside the rectangle, so the corners test the
    // picture's full extent. The checks below step one pixel outside it.
    for (const QPoint& p : {drawn.topLeft(), drawn.bottomRight(), drawn.center()})
        QCOMPARE(QColor(shot.pixel(p)), QColor(qRgb(10, 200, 30)));
    if (drawn.top() > 0) QCOMPARE(QColor(shot.pixel(drawn.center().x(), drawn.top() - 1)), QColor(Qt::black));
    if (drawn.left() > 0)
        QCOMPARE(QColor(shot.pixel(drawn.left() - 1, drawn.center().y())), QColor(Qt::black));
    // A null frame clears the picture, and the surface goes back to black.
    v.Paint(nullptr);
    QCOMPARE(QColor(v.grab().toImage().pixel(drawn.center())), QColor(Qt::black));
}

void TestSurfaces::imagePage() {
    QTemporaryDir dir;
    QImage pic(300, 300, QImage::Format_RGB32);
    pic.fill(qRgb(220, 20, 20));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            pic.setPixel(x, y, qRgb(20, 220, 20)); // top-left quarter green
    // PNG is lossless, so the exact colours can be compared after loading.
    QVERIFY(pic.save(dir.filePath("p.png")));
    MImage page;
    page.resize(900, 600);
    page.SetFolder(QDir(dir.path()));
    page.Show("p.png");
    QVERIFY(page.isVisible());
    // The background keeps the size of the file's picture, not that of the page it is stretched
    // over.
    QCOMPARE(page.Background().size(), QSize(300, 300));
    const QImage shot = page.grab().toImage();
    // the sharp copy: 400 x 400 at (250, 100)
    QCOMPARE(QColor(shot.pixel(260, 110)), QColor(qRgb(20, 220, 20)));
    // The green quarter is scaled to 200 x 200 and ends at (449, 299), so this point near the far
    // corner of the sharp copy is red.
    QCOMPARE(QColor(shot.pixel(640, 490)), QColor(qRgb(220, 20, 20)));
    // outside it the blurred copy at 0.8 opacity: neither of the sharp colours
    const QColor left(shot.pixel(100, 300));
    QVERIFY2(left != QColor(qRgb(220, 20, 20)) && left != QColor(qRgb(20, 220, 20)), qPrintable(left.name()));
    // Some red shows that the blurred copy was really drawn there, rather than the area being left
    // black.
    QVERIFY(left.red() > 0);

    // A 16:9 picture keeps its shape: 400 x 225 in the middle of the square, the
    // blurred copy above and below it.
    QImage wide(320, 180, QImage::Format_RGB32);
    wide.fill(qRgb(20, 20, 220));
    QVERIFY(wide.save(dir.filePath("w.png")));
    page.Show("w.png");
    const QImage wideShot = page.grab().toImage();
    // The picture takes rows 187 to 411, since (600 - 225) / 2 is cut to 187. Rows 190 and 408 are
    // just inside it; 110 and 490 are inside the 400 x 400 square but outside the picture.
    QCOMPARE(QColor(wideShot.pixel(450, 190)), QColor(qRgb(20, 20, 220)));
    QCOMPARE(QColor(wideShot.pixel(450, 408)), QColor(qRgb(20, 20, 220)));
    for (const QPoint at : {QPoint(450, 110), QPoint(450, 490)})
        QVERIFY2(QColor(wideShot.pixel(at)) != QColor(qRgb(20, 20, 220)), qPrintable(QColor(wideShot.pixel(at)).name()));
}

void TestSurfaces::imageMissing() {
    QTemporaryDir dir;
    MImage page;
    page.SetFolder(QDir(dir.path()));
    // The page is made visible first, so that the check after Show proves that Show hid it. The
    // same is done again before the second case.
    page.show();
    page.Show("nothing.png");
    QVERIFY(!page.isVisible());
    page.show();
    page.Show("");
    QVERIFY(!page.isVisible());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestSurfaces)
#include "tst_surfaces.moc"
