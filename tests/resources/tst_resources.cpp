// The compiled-in resources: fonts and their icon glyphs, interface icons, brand
// pictures, the audio clip and the translation catalogues, read back through
// the same ":/..." paths and toolkit calls the program uses.

#include "resources/Resources.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>
#include <QTranslator>
#include <QtEndian>

#include <cmath>

namespace {

QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// usWeightClass of a font's OS/2 table (big-endian 16 bits at offset 4), or -1.
int OpenTypeWeight(const QRawFont& font) {
    const QByteArray os2 = font.fontTable("OS/2");
    if (os2.size() < 6) return -1;
    return qFromBigEndian<quint16>(os2.constData() + 4);
}

QImage Render(const QByteArray& svg, int size) {
    QSvgRenderer renderer(svg);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// Sum of alpha over the columns [x0, x1) of an image, in full pixels.
double AlphaSum(const QImage& image, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum;
}

// The volume control's rewrite of the volume icon for slider value v (0..100).
QByteArray VolumeIcon(const QByteArray& svg, int v) {
    QString text = QString::fromUtf8(svg);
    text.replace("opacity: 1;", QString("opacity: %1;").arg(QString::number(v / 50.0, 'g')));
    text.replace("opacity: 0;", QString("opacity: %1;").arg(QString::number((v - 50) / 50.0, 'g')));
    return text.toUtf8();
}

struct Key {
    QString context;
    QString source;
};

// Every key of the program, as listed for the catalogue tools.
QList<Key> CatalogueKeys() {
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/i18n/keys.cpp"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression entry(
        R"re(QT_TRANSLATE_NOOP\("((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)"\))re");
    QList<Key> keys;
    auto it = entry.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString source = m.captured(2);
        source.replace("\\\"", "\"").replace("\\\\", "\\");
        keys.append({m.captured(1), source});
    }
    return keys;
}

QSet<QString> Placeholders(const QString& text) {
    static const QRegularExpression marker("%\\d");
    QSet<QString> found;
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

const char* const kIcons[] = {"vid",     "aud",      "exm",    "txt",     "dls",       "arrow",   "arrow_b",
                              "a1l",     "a1r",      "side",   "side_on", "side_on_v", "pin",     "pin_on",
                              "min",     "max",      "norm",   "full",    "close",     "play",    "pause",
                              "play_on", "pause_on", "volume", "search",  "download",  "setting", "help",
                              "refresh", "error",    "errory", "grip"};

} // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuorvelInitResources(); }

    void fonts_data();
    void fonts();
    void fontFamilyResolves();
    void iconGlyphs_data();
    void iconGlyphs();

    void icons_data();
    void icons();
    void volumeLevels_data();
    void volumeLevels();

    void brandPictures_data();
    void brandPictures();
    void audioClip();

    void catalogues_data();
    void catalogues();
    void catalogueCoverage_data();
    void catalogueCoverage();
};

void TestResources::fonts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("openTypeWeight");
    QTest::addColumn<int>("minWeight"); // what the font database reports, as QFont weights
    QTest::addColumn<int>("maxWeight");
    QTest::newRow("regular") << ":/font/fn.ttf"
                             << "kvfont"
                             << "Regular" << 400 << int(QFont::Normal) << int(QFont::Normal);
    QTest::newRow("bold") << ":/font/fb.ttf"
                          << "kvfont"
                          << "Bold" << 700 << int(QFont::Bold) << int(QFont::Bold);
    // 250 lies between Thin (100) and ExtraLight (200) on one side and Light (300) on
    // the other; the font database reports a weight below Light for it (18 here)
    QTest::newRow("thin") << ":/font/ft.ttf"
                          << "Roboto"
                          << "Thin" << 250 << int(QFont::Thin) << int(QFont::Light) - 1;
}

void TestResources::fonts() {
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(int, openTypeWeight);
    QFETCH(int, minWeight);
    QFETCH(int, maxWeight);

    const QByteArray data = ReadResource(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path));

    const QRawFont raw(data, 20);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), family);
    QCOMPARE(raw.styleName(), style);
    QCOMPARE(OpenTypeWeight(raw), openTypeWeight);

    const int id = QFontDatabase::addApplicationFont(path);
    QVERIFY(id != -1);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{family});

    QFontDatabase db;
    QVERIFY2(db.styles(family).contains(style), qPrintable(db.styles(family).join(",")));
    const int weight = db.weight(family, style);
    QVERIFY2(weight >= minWeight && weight <= maxWeight, qPrintable(QString::number(weight)));
    QCOMPARE(db.font(family, style, 12).weight(), weight);
}

// After both files are registered, "kvfont" is a family of its own that draws
// Persian and Latin text in both weights.
void TestResources::fontFamilyResolves() {
    QVERIFY(QFontDatabase::addApplicationFont(":/font/fn.ttf") != -1);
    QVERIFY(QFontDatabase::addApplicationFont(":/font/fb.ttf") != -1);
    const QStringList styles = QFontDatabase().styles("kvfont");
    QCOMPARE(QSet<QString>(styles.begin(), styles.end()), (QSet<QString>{"Regular", "Bold"}));
    for (const int weight : {int(QFont::Normal), int(QFont::Bold)}) {
        QFont font("kvfont", 14, weight);
        QCOMPARE(QFontInfo(font).family(), QString("kvfont"));
        QCOMPARE(QFontInfo(font).weight(), weight);
        const QFontMetrics metrics(font);
        const QString sample = QString::fromUtf8("Aa9%بپچژگیۆڵ");
        for (const QChar c : sample)
            QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
    }
}

void TestResources::iconGlyphs_data() {
    QTest::addColumn<uint>("code");
    QTest::newRow("time") << 0xE000u;
    QTest::newRow("prerequisite") << 0xE001u;
    QTest::newRow("pass mark") << 0xE002u;
    QTest::newRow("retake") << 0xE003u;
    QTest::newRow("passed") << 0xE004u;
}

void TestResources::iconGlyphs() {
    QFETCH(uint, code);
    const QRawFont bold(ReadResource(":/font/fb.ttf"), 40);
    QVERIFY(bold.isValid());
    QVERIFY(bold.supportsCharacter(code));
    const QVector<quint32> glyphs = bold.glyphIndexesForString(QString(QChar(code)));
    QCOMPARE(glyphs.size(), 1);
    QVERIFY(glyphs[0] != 0);
    // a drawn picture of icon size, not an empty or tiny glyph
    const QRectF box = bold.pathForGlyph(glyphs[0]).boundingRect();
    QVERIFY2(box.width() > 20 && box.height() > 20,
             qPrintable(QString("%1x%2").arg(box.width()).arg(box.height())));
    QVERIFY(bold.advancesForGlyphIndexes(glyphs)[0].x() >= box.width());

    // the regular face does not carry them
    const QRawFont regular(ReadResource(":/font/fn.ttf"), 40);
    QVERIFY(!regular.supportsCharacter(code));
}

void TestResources::icons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accent");
    for (const char* name : kIcons) {
        const bool accent = QByteArray(name).endsWith("_on") || QByteArray(name) == "side_on_v";
        QTest::newRow(name) << QString(name) << accent;
    }
}

void TestResources::icons() {
    QFETCH(QString, name);
    QFETCH(bool, accent);
    const QString path = ":/img/" + name + ".svg";
    const QByteArray svg = ReadResource(path);
    QVERIFY2(!svg.isEmpty(), qPrintable(path));

    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));

    // draws something, and only the "on" states use the accent colour
    const QImage image = Render(svg, 48);
    int lit = 0, accentPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 200) continue;
            ++lit;
            if (std::abs(c.red() - 0x06) < 24 && std::abs(c.green() - 0xae) < 24 &&
                std::abs(c.blue() - 0xbe) < 24)
                ++accentPixels;
        }
    }
    QVERIFY2(lit > 40, qPrintable(QString::number(lit)));
    if (accent)
        QVERIFY2(accentPixels > 40, qPrintable(QString::number(accentPixels)));
    else
        QCOMPARE(accentPixels, 0);
}

void TestResources::volumeLevels_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("inner"); // expected share of the full inner wave
    QTest::addColumn<double>("outer");
    QTest::newRow("muted") << 0 << 0.0 << 0.0;
    QTest::newRow("quarter") << 25 << 0.5 << 0.0;
    QTest::newRow("half") << 50 << 1.0 << 0.0;
    QTest::newRow("three quarters") << 75 << 1.0 << 0.5;
    QTest::newRow("full") << 100 << 1.0 << 1.0;
}

// The volume control rewrites the two opacity texts of the icon; the inner
// wave must follow the first and the outer wave the second.
void TestResources::volumeLevels() {
    QFETCH(int, value);
    QFETCH(double, inner);
    QFETCH(double, outer);
    const QByteArray svg = ReadResource(":/img/volume.svg");
    QCOMPARE(svg.count("opacity: 1;"), 1);
    QCOMPARE(svg.count("opacity: 0;"), 1);

    // at 96 px one unit of the 24-unit box is 4 px: the speaker ends before
    // x = 13, the inner wave spans x = 14.5..18.2, the outer x = 17.5..22.5
    const int size = 96;
    const auto innerOf = [](const QImage& i) { return AlphaSum(i, 13 * 4, 17 * 4); };
    const auto outerOf = [](const QImage& i) { return AlphaSum(i, 19 * 4, 24 * 4); };
    const auto speakerOf = [](const QImage& i) { return AlphaSum(i, 0, 13 * 4); };
    QByteArray both = svg;
    both.replace("opacity: 0;", "opacity: 1;");
    const QImage full = Render(both, size);
    QVERIFY(innerOf(full) > 100);
    QVERIFY(outerOf(full) > 100);

    const QImage shown = Render(VolumeIcon(svg, value), size);
    QVERIFY(qAbs(innerOf(shown) / innerOf(full) - inner) < 0.05);
    QVERIFY(qAbs(outerOf(shown) / outerOf(full) - outer) < 0.05);
    QVERIFY(qAbs(speakerOf(shown) - speakerOf(full)) < 1);
}

void TestResources::brandPictures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("minSize");
    QTest::newRow("icon") << ":/skin/icon" << 32;  // title button and window icon
    QTest::newRow("logo") << ":/skin/logo" << 110; // idle page, 110 x 110
}

void TestResources::brandPictures() {
    QFETCH(QString, path);
    QFETCH(int, minSize);
    const QByteArray data = ReadResource(path);
    QVERIFY(data.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), image.height());
    QVERIFY(image.width() >= minSize);
    QVERIFY(image.hasAlphaChannel());
    // the picture is drawn, not an empty canvas
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 200;
    QVERIFY(opaque > image.width() * image.height() / 10);
}

// 5 s of signed 16-bit little-endian mono at 8 kHz that carries sound through
// most of its length: clip windows are taken from anywhere in it.
void TestResources::audioClip() {
    const QByteArray pcm = ReadResource(":/file/aud.pcm");
    QCOMPARE(pcm.size(), 80000);
    const int samples = pcm.size() / 2;
    const auto sample = [&](int i) { return qFromLittleEndian<qint16>(pcm.constData() + 2 * i); };

    double sum = 0;
    int peak = 0;
    for (int i = 0; i < samples; ++i) {
        sum += double(sample(i)) * sample(i);
        peak = qMax(peak, qAbs(int(sample(i))));
    }
    const double rms = std::sqrt(sum / samples);
    QVERIFY2(rms > 1000, qPrintable(QString::number(rms)));
    QVERIFY2(peak > 8000 && peak < 32767, qPrintable(QString::number(peak))); // loud, not clipped

    int voiced = 0; // tenths of a second with audible content
    for (int w = 0; w < samples / 800; ++w) {
        double s = 0;
        for (int i = w * 800; i < (w + 1) * 800; ++i)
            s += double(sample(i)) * sample(i);
        voiced += std::sqrt(s / 800) > 300;
    }
    QVERIFY2(voiced >= 20, qPrintable(QString::number(voiced)));
}

void TestResources::catalogues_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("direction"); // empty: left untranslated
    QTest::addColumn<bool>("ltr");
    QTest::newRow("English") << "English"
                             << "ltr" << true;
    QTest::newRow("Farsi") << "Farsi"
                           << "rtl" << false;
    QTest::newRow("Kurdi") << "Kurdi"
                           << "rtl" << false;
    QTest::newRow("Arabic") << "Arabic"
                            << "" << false;
}

// Loaded the way start-up loads them: the name with ".qm", although the
// catalogues are stored without the extension.
void TestResources::catalogues() {
    QFETCH(QString, language);
    QFETCH(QString, direction);
    QFETCH(bool, ltr);
    QVERIFY(QFile::exists(":/qm/" + language));

    QTranslator translator;
    QVERIFY(translator.load(":/qm/" + language + ".qm"));
    QVERIFY(!translator.isEmpty());
    QCOMPARE(translator.translate("QObject", "direction"), direction);

    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString shown = QCoreApplication::translate("QObject", "direction");
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, direction.isEmpty() ? QString("direction") : direction);
    QCOMPARE(shown == "ltr", ltr);
}

void TestResources::catalogueCoverage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("untranslated"); // "context|key"
    QTest::newRow("English") << "English"
                             << QStringList{"SSettings|Later", "SSettings|Restart"};
    QTest::newRow("Farsi") << "Farsi" << QStringList{};
    QTest::newRow("Kurdi") << "Kurdi" << QStringList{};
    QTest::newRow("Arabic") << "Arabic" << QStringList{"QObject|direction"};
}

// Every key of the program is translated (except the listed ones), and each
// translation keeps the placeholders of its key's text.
void TestResources::catalogueCoverage() {
    QFETCH(QString, language);
    QFETCH(QStringList, untranslated);
    const QList<Key> keys = CatalogueKeys();
    QVERIFY(keys.size() > 50);

    QTranslator english;
    QVERIFY(english.load(":/qm/English.qm"));
    QTranslator translator;
    QVERIFY(translator.load(":/qm/" + language + ".qm"));

    for (const Key& key : keys) {
        const QString id = key.context + "|" + key.source;
        const QByteArray ctx = key.context.toUtf8(), src = key.source.toUtf8();
        const QString text = translator.translate(ctx.constData(), src.constData());
        if (untranslated.contains(id)) {
            QVERIFY2(text.isEmpty(), qPrintable(id));
            continue;
        }
        QVERIFY2(!text.isEmpty(), qPrintable(id));
        const QString reference = english.translate(ctx.constData(), src.constData());
        const QString base = reference.isEmpty() ? key.source : reference;
        QVERIFY2(Placeholders(text) == Placeholders(base), qPrintable(id + " -> " + text));
    }
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
