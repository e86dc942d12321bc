// The text page on the offscreen platform: the article rewrite, the paragraphs
// around pictures, picture widths and their one-time size reading, which pictures
// may be loaded, how links are followed, and what a screen reader is told.
#include "player/MText.h"
#include "resources/Resources.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

namespace {

// The colours tell where a picture came from. Those directly in the data folder are blue, and
// those that must not be shown are red.
const QColor Blue(0, 0, 255);
// Used for pictures outside the data folder, in its sub-folder or inside an address. Red in a
// grabbed page means a forbidden picture was drawn.
const QColor Red(255, 0, 0);

// Returns whether the file was written, and init stops the case if it was not. PNG keeps the
// colour exactly, which HasColour needs.
bool WritePicture(const QString& path, int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// Whether some pixel of the image is close to the colour.
bool HasColour(const QImage& image, const QColor& colour) {
    // Brings the image to 32 bits per pixel, so that its lines can be read as QRgb values below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Each channel may be off by less than 30, because scaling and blending at the edges can
        // change a colour slightly. Pure blue and pure red are still far apart.
        for (int x = 0; x < rgb.width(); ++x)
            if (qAbs(qRed(line[x]) - colour.red()) < 30 && qAbs(qGreen(line[x]) - colour.green()) < 30 &&
                qAbs(qBlue(line[x]) - colour.blue()) < 30)
                return true;
    }
    return false;
}

// The image formats of the document's pictures, one per picture character.
QVector<QTextImageFormat> Pictures(const QTextDocument* doc) {
    QVector<QTextImageFormat> out;
    // Neighbouring characters with the same format share one fragment, so the same picture twice
    // in a row is one fragment of length 2. The inner loop adds an entry per character, and the
    // count matches the pictures seen.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    out << it.fragment().charFormat().toImageFormat();
    return out;
}

// The blocks after the heading, pictures written as "#".
QStringList Paragraphs(const QTextDocument* doc) {
    QStringList out;
    // Starts at the second block, as the first is the heading. A picture is a single object
    // replacement character in the block's text, so "#" marks its place.
    for (QTextBlock block = doc->begin().next(); block.isValid(); block = block.next())
        out << block.text().replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
    return out;
}

QPixmap Resource(MText& page, const QString& address) {
    return qvariant_cast<QPixmap>(page.document()->resource(QTextDocument::ImageResource, QUrl(address)));
}

} // namespace

// Receives every address the desktop would be asked to open.
class Opened : public QObject {
    Q_OBJECT
public:
    // Shared by the cases of the class and emptied in init, so each case sees its own addresses.
    QList<QUrl> urls;
public slots:
    // Found by name through the string "Open" in initTestCase, so it has to remain a slot with
    // this name and argument.
    void Open(const QUrl& url) { urls << url; }
};

// Qt Test calls init before each case and each data row, so they start with fresh pictures, no
// page and an empty address list. The temporary folder is made once and holds "course/data", where
// pictures are allowed, with "course" above it as the outside.
class TestText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rewrite_data();
    void rewrite();
    void pictureWidth_data();
    void pictureWidth();
    void opensInBrowser_data();
    void opensInBrowser();
    void picturePath_data();
    void picturePath();

    void setUp();
    void paragraphs_data();
    void paragraphs();
    void picturesFollowThePageWidth();
    void naturalWidthReadOnce();
    void picturesOnlyFromTheDataFolder_data();
    void picturesOnlyFromTheDataFolder();
    void missingPicture_data();
    void missingPicture();
    void otherResourcesStayUnread();
    void nameShownAsWritten();
    void links_data();
    void links();
    void linkWithinTheArticle();
    void dragScrolls();

private:
    // Without a name this is the folder itself, with a name a path inside it. Names such as
    // "../outside.png" are joined as they stand, which some rows need.
    QString Data(const QString& name = QString()) const {
        return tmp->filePath(QStringLiteral("course/data")) + (name.isEmpty() ? QString() : "/" + name);
    }
    // A path in the folder above the data folder, for files that the page must not reach.
    QString Course(const QString& name) const { return tmp->filePath(QStringLiteral("course/") + name); }
    // A page inside a shown host, so that resizing it delivers its resize at once.
    MText* Page(int width = 700, int height = 400);

    // Removes the folder and its files when it is destroyed. The _data functions build addresses
    // from it, which works because they run after initTestCase.
    std::unique_ptr<QTemporaryDir> tmp;
    // Owns the page made by Page. A page pointer is valid until the next call of Page or the next
    // init, both of which destroy the old host.
    std::unique_ptr<QWidget> host;
    Opened opened;
};

void TestText::initTestCase() {
    QuorvelInitResources();
    const QByteArray base = qgetenv("QUORVEL_TEST_TMP");
    // The variable chooses the parent folder for the test files, and otherwise the system's own
    // place is used. The run of X is replaced by a unique ending, so parallel runs do not share
    // files.
    tmp = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                         : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(base) + "/text-XXXXXX");
    QVERIFY(tmp->isValid());
    // Creates "course", "data" and "sub" in one step, as mkpath makes the missing parents too.
    QVERIFY(QDir().mkpath(Data(QStringLiteral("sub"))));
    // Schemes the page should refuse are caught as well. An address opened by mistake then appears
    // in the list and fails a test, and no program is started on the machine.
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto", "ftp", "data"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &opened, "Open");
}

void TestText::cleanupTestCase() {
    // The list has to match the one in initTestCase, so that no handler is left pointing at the
    // opened member.
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto", "ftp", "data"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TestText::init() {
    // Fresh pictures for every case: some cases replace or remove them.
    QVERIFY(WritePicture(Data("wide.png"), 1000, 100, Blue));
    QVERIFY(WritePicture(Data("other.png"), 400, 100, Blue));
    // A real picture in a sub-folder, so a refusal is due to its place and not to a missing file.
    QVERIFY(WritePicture(Data("sub/inner.png"), 200, 100, Red));
    QVERIFY(WritePicture(Course("outside.png"), 200, 100, Red));
    // Creating a link fails when the name is taken. Removing it deletes the link itself and leaves
    // the outside picture alone.
    QFile::remove(Data("link.png"));
    // Its name lies in the data folder while its target lies outside. A check of the path text
    // alone would let it through.
    QVERIFY(QFile::link(Course("outside.png"), Data("link.png")));
    // Destroys the page of the previous case along with its host.
    host.reset();
    opened.urls.clear();
}

MText* TestText::Page(int width, int height) {
    // Replacing the host deletes the earlier page, so a test can have one page at a time.
    host = std::make_unique<QWidget>();
    // Wider than the widest page used here, 1200 pixels, so the pages stay inside it.
    host->resize(1400, 900);
    host->show();
    auto* page = new MText(host.get());
    page->resize(width, height);
    // Has to come before Show, because relative picture addresses are looked up in this folder
    // while the article is set.
    page->SetFolder(QDir(Data()));
    return page;
}

void TestText::rewrite_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    QTest::newRow("br and white space before a picture") << "a<br>\n  <img src='p.png'>b"
                                                         << "a<img src='p.png'>b";
    QTest::newRow("br with slash before a picture") << "a<br/><img src='p.png'>"
                                                    << "a<img src='p.png'>";
    QTest::newRow("br with slash and tab before pre") << "a<br/>\t<pre>x</pre>"
                                                      << "a<pre>x</pre>";
    // The break goes just before a picture or a pre block. In front of another tag it is a wanted
    // line break.
    QTest::newRow("br before another tag stays") << "a<br><b>b</b>"
                                                 << "a<br><b>b</b>";
    QTest::newRow("br before text stays") << "a<br> b<img src='p.png'>"
                                          << "a<br> b<img src='p.png'>";
    // White space may stand between a break and the picture, but not another break. The first of
    // the two breaks is therefore kept.
    QTest::newRow("only the last of two breaks") << "a<br><br> <img src='p.png'>"
                                                 << "a<br><img src='p.png'>";
    // Both kinds of break are removed in one text, including one at its very start.
    QTest::newRow("every match") << "<br><pre>x</pre><br/> <img src='p.png'>"
                                 << "<pre>x</pre><img src='p.png'>";
    QTest::newRow("nothing to do") << "<p>plain</p>"
                                   << "<p>plain</p>";
}

void TestText::rewrite() {
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QCOMPARE(RewriteBreaks(html), shown);
    // The page is the heading followed by the rewritten article, so the rewrite is part of
    // building the page and not a separate step for the caller.
    QCOMPARE(TextPageHtml({QStringLiteral("T"), html}),
             QStringLiteral("<h2 style='text-align: center;'>T</h2>") + shown);
}

void TestText::pictureWidth_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("natural");
    QTest::addColumn<int>("shown");
    // The page gives up 42 pixels of its width: 700 - 42 = 658, which is less than the natural
    // 1000.
    QTest::newRow("shrunk to a 700 px page") << 700 << 1000 << 658;
    QTest::newRow("natural on a 1200 px page") << 1200 << 1000 << 1000;
    // The boundary: 1042 - 42 = 1000 is just enough. One pixel less gives 999 in the next row.
    QTest::newRow("exactly fits") << 1042 << 1000 << 1000;
    QTest::newRow("one pixel short") << 1041 << 1000 << 999;
    QTest::newRow("small picture never enlarged") << 700 << 100 << 100;
    // A natural width of 0 means the width is not known. The result stays 0 and does not become
    // the room available.
    QTest::newRow("unknown natural width") << 700 << 0 << 0;
    QTest::newRow("page of width 0") << 0 << 1000 << 0;
    // 30 - 42 would be negative, so the width stops at 0.
    QTest::newRow("page narrower than its margins") << 30 << 1000 << 0;
    QTest::newRow("both 0") << 0 << 0 << 0;
}

void TestText::pictureWidth() {
    QFETCH(int, page);
    QFETCH(int, natural);
    QFETCH(int, shown);
    QCOMPARE(PictureWidth(page, natural), shown);
}

void TestText::opensInBrowser_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << "http://example.org/a" << true;
    QTest::newRow("https") << "https://example.org/a?b=c#d" << true;
    // Schemes are not case sensitive, and QUrl stores them in lower case.
    QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("mailto") << "mailto:a@example.org" << false;
    QTest::newRow("ftp") << "ftp://example.org/a" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    // The scheme alone is not enough: an address without a host is refused too.
    QTest::newRow("http without a host") << "http:/a" << false;
    QTest::newRow("relative page") << "other.html" << false;
    QTest::newRow("anchor in the page") << "#part" << false;
    QTest::newRow("empty") << "" << false;
}

void TestText::opensInBrowser() {
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QCOMPARE(OpensInBrowser(QUrl(address)), opens);
}

void TestText::picturePath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("path");
    // No such folder needs to exist. These rows are about the address alone, while links and
    // missing files are covered through the page itself.
    const QString d = QStringLiteral("/c/data");
    QTest::newRow("plain name") << d << "p.png"
                                << "/c/data/p.png";
    QTest::newRow("absolute in the folder") << d << "/c/data/p.png"
                                            << "/c/data/p.png";
    QTest::newRow("file address in the folder") << d << "file:///c/data/p.png"
                                                << "/c/data/p.png";
    // The slash at the end of the folder must not end up doubled in the result or make the
    // comparison fail.
    QTest::newRow("folder given with a slash") << "/c/data/"
                                               << "/c/data/p.png"
                                               << "/c/data/p.png";
    QTest::newRow("doubled slash") << d << "/c//data/p.png"
                                   << "/c/data/p.png";
    // The address is decoded before it becomes a file name, so %20 turns into a space.
    QTest::newRow("encoded space") << d << "my%20p.png"
                                   << "/c/data/my p.png";
    // Only files directly in the folder count; an empty result means refused.
    QTest::newRow("sub-folder") << d << "sub/p.png"
                                << "";
    QTest::newRow("absolute sub-folder") << d << "/c/data/sub/p.png"
                                         << "";
    QTest::newRow("parent") << d << "../p.png"
                            << "";
    // It would resolve to /c/data/p.png, which is in the folder, but a path containing ".." is
    // refused whatever it leads to.
    QTest::newRow("back out and in") << d << "/c/data/../data/p.png"
                                     << "";
    // Once decoded this is "../p.png", so the check has to look at the decoded form.
    QTest::newRow("encoded slash") << d << "..%2Fp.png"
                                   << "";
    QTest::newRow("dot dot") << d << ".."
                             << "";
    QTest::newRow("other folder") << d << "/c/p.png"
                                  << "";
    // "/c/database" begins with "/c/data". Comparing the start of the text without the separator
    // would accept it.
    QTest::newRow("folder with the same start") << d << "/c/database/p.png"
                                                << "";
    QTest::newRow("root") << d << "/p.png"
                          << "";
    QTest::newRow("backslash") << d << "..\\p.png"
                               << "";
    QTest::newRow("http") << d << "http://127.0.0.1/c/data/p.png"
                          << "";
    QTest::newRow("https") << d << "https://example.org/p.png"
                           << "";
    // The path part matches the folder, but the host makes it a file on another machine.
    QTest::newRow("file with a host") << d << "file://host/c/data/p.png"
                                      << "";
    QTest::newRow("resource") << d << "qrc:/skin/icon"
                              << "";
    QTest::newRow("resource path") << d << ":/skin/icon"
                                   << "";
    QTest::newRow("data address") << d << "data:image/png;base64,AAAA"
                                  << "";
    QTest::newRow("query") << d << "p.png?x=1"
                           << "";
    QTest::newRow("empty") << d << ""
                           << "";
    // With no folder set there is nothing to compare against, and the plain name is refused
    // instead of being looked up in the working directory.
    QTest::newRow("no folder") << ""
                               << "p.png"
                               << "";
}

void TestText::picturePath() {
    QFETCH(QString, folder);
    QFETCH(QString, address);
    QFETCH(QString, path);
    QCOMPARE(PicturePath(folder, QUrl(address)), path);
}

void TestText::setUp() {
    MText page;
    QVERIFY(page.isReadOnly());
    QCOMPARE(page.frameShape(), QFrame::NoFrame);
    QCOMPARE(page.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(page.contextMenuPolicy(), Qt::ActionsContextMenu);
    // With this policy the menu is built from the widget's actions. As there are none, no context
    // menu appears.
    QVERIFY(page.actions().isEmpty());
    // The browser must not follow a link on its own, which would replace the article. It just
    // reports the click, and the page decides what happens.
    QVERIFY(!page.openLinks());
    QVERIFY(!page.openExternalLinks());
    QCOMPARE(page.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(page.document()->defaultStyleSheet(), QStringLiteral("pre {white-space: normal}"));
    // The 20 pixels on either side are part of the 42 that PictureWidth takes off the page's
    // width.
    QCOMPARE(page.document()->documentMargin(), 20.0);
    QVERIFY(QScroller::grabbedGesture(page.viewport()) != Qt::GestureType(0));
    // Checked before the scroller is fetched below, because QScroller::scroller creates one when
    // there is none and the check would then prove nothing.
    QVERIFY(QScroller::hasScroller(page.viewport()));
    const QScrollerProperties properties = QScroller::scroller(page.viewport())->scrollerProperties();
    QCOMPARE(properties.scrollMetric(QScrollerProperties::HorizontalOvershootPolicy)
                 .value<QScrollerProperties::OvershootPolicy>(),
             QScrollerProperties::OvershootAlwaysOff);
    QCOMPARE(properties.scrollMetric(QScrollerProperties::VerticalOvershootPolicy)
                 .value<QScrollerProperties::OvershootPolicy>(),
             QScrollerProperties::OvershootWhenScrollable);
}

void TestText::paragraphs_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("blocks");
    // A picture splits its paragraph in three: the text before it, the picture, and the text after
    // it.
    QTest::newRow("text, picture, text")
        << "<p>before<img src='wide.png'>after</p>" << QStringList{"before", "#", "after"};
    // Nothing stands before the first picture or after the last one, so empty paragraphs remain at
    // both ends. None appears between the two pictures.
    QTest::newRow("two pictures side by side")
        << "<p><img src='wide.png'><img src='other.png'></p>" << QStringList{"", "#", "#", ""};
    // Two equal pictures in a row form one fragment in the document. They still have to end up in
    // paragraphs of their own.
    QTest::newRow("the same picture twice")
        << "<p>a<img src='wide.png'><img src='wide.png'>b</p>" << QStringList{"a", "#", "#", "b"};
    QTest::newRow("break before a picture goes")
        << "<p>one<br/>\n  <img src='wide.png'>two</p>" << QStringList{"one", "#", "two"};
    // U+2028 is how the text document stores a line break within a block, so this is still one
    // paragraph.
    QTest::newRow("break before other text stays")
        << "<p>one<br><b>two</b></p>" << QStringList{QStringLiteral("one\u2028two")};
    QTest::newRow("picture in a paragraph of its own")
        << "<p>a</p><p><img src='wide.png'></p><p>b</p>" << QStringList{"a", "", "#", "", "b"};
    QTest::newRow("pictures with text between")
        << "<p><img src='wide.png'>x<img src='other.png'></p>" << QStringList{"", "#", "x", "#", ""};
    QTest::newRow("no picture") << "<p>a</p><p>b</p>" << QStringList{"a", "b"};
}

void TestText::paragraphs() {
    QFETCH(QString, html);
    QFETCH(QStringList, blocks);
    MText* page = Page();
    page->Show({QStringLiteral("Heading"), html});
    const QTextDocument* doc = page->document();

    const QTextBlock heading = doc->begin();
    QCOMPARE(heading.text(), QStringLiteral("Heading"));
    QCOMPARE(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(Paragraphs(doc), blocks);

    // Starts at the heading, so the heading has to have the line height of the text paragraphs as
    // well.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (block.text().contains(QChar::ObjectReplacementCharacter)) {
            // A picture alone, centred, margins 5 above and 10 below, no line height.
            QCOMPARE(block.length(), 2);
            QCOMPARE(format.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            QCOMPARE(format.topMargin(), 5.0);
            QCOMPARE(format.bottomMargin(), 10.0);
            // The property must be absent and not merely have another value, since a proportional
            // height would also apply to the line that holds the picture.
            QVERIFY(!format.hasProperty(QTextFormat::LineHeight));
        } else {
            // The value is a percentage because of the proportional type checked next: 125 is one
            // and a quarter times the normal height.
            QCOMPARE(format.lineHeight(), 125.0);
            QCOMPARE(format.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        }
    }
}

void TestText::picturesFollowThePageWidth() {
    MText* page = Page(700);
    page->Show(
        {QStringLiteral("Pictures"), QStringLiteral("<p>a<img src='wide.png'>b<img src='other.png'></p>")});
    QVector<QTextImageFormat> pictures = Pictures(page->document());
    QCOMPARE(pictures.size(), 2);
    // 700 - 42 = 658, as the picture is naturally 1000 wide. The other picture, 400 wide, fits and
    // keeps its width.
    QCOMPARE(pictures[0].width(), 658.0);
    QCOMPARE(pictures[1].width(), 400.0);
    QCOMPARE(pictures[0].quality(), 100);
    // With no height in the format, the layout derives it from the width and the shape of the
    // picture.
    QVERIFY(!pictures[0].hasProperty(QTextFormat::ImageHeight));

    // The room is now 1200 - 42 = 1158, so the wide picture returns to its natural 1000 and is not
    // stretched beyond it.
    page->resize(1200, 400);
    pictures = Pictures(page->document());
    QCOMPARE(pictures[0].width(), 1000.0);
    QCOMPARE(pictures[1].width(), 400.0);

    // Laid out at that width and at the picture's aspect ratio.
    page->resize(442, 400);
    // The blocks are the heading, the text "a" and then the picture, hence two steps from the
    // start.
    const QSizeF size =
        page->document()->documentLayout()->blockBoundingRect(page->document()->begin().next().next()).size();
    QCOMPARE(Pictures(page->document())[0].width(), 400.0);
    // The picture is ten times as wide as high, so 400 wide means 40 high. The upper limit adds
    // the margins 5 and 10 and leaves 20 for the line itself.
    QVERIFY2(size.height() >= 40 && size.height() < 40 + 5 + 10 + 20,
             qPrintable(QString::number(size.height())));

    // A page squeezed to nothing shows the picture at width 0 and lives on.
    page->resize(0, 400);
    QCOMPARE(Pictures(page->document())[0].width(), 0.0);
    page->resize(700, 400);
    QVERIFY(!page->grab().isNull());
}

void TestText::naturalWidthReadOnce() {
    MText* page = Page(700);
    page->Show({QStringLiteral("Once"), QStringLiteral("<p><img src='wide.png'></p>")});
    // The natural width is kept as a property in the picture's own format. Later resizes work from
    // it and not from the file.
    QCOMPARE(Pictures(page->document())[0].intProperty(MText::NaturalWidthProperty), 1000);
    QCOMPARE(Pictures(page->document())[0].width(), 658.0);

    // The file changes under the page: the width kept in the document still rules.
    QVERIFY(QFile::remove(Data("wide.png")));
    // A narrower picture under the same name. If the file were read again, the wider page would
    // show 300 and not 1000.
    QVERIFY(WritePicture(Data("wide.png"), 300, 100, Blue));
    page->resize(1200, 400);
    QCOMPARE(Pictures(page->document())[0].intProperty(MText::NaturalWidthProperty), 1000);
    QCOMPARE(Pictures(page->document())[0].width(), 1000.0);
    QVERIFY(QFile::remove(Data("wide.png")));
    page->resize(800, 400);
    // 800 - 42 = 758, worked out from the kept width of 1000 although the file is gone.
    QCOMPARE(Pictures(page->document())[0].width(), 758.0);

    // A new article reads its pictures afresh.
    QVERIFY(WritePicture(Data("wide.png"), 300, 100, Blue));
    // Show builds a new document content, so the kept width goes with the old article and the 300
    // of the new file is found.
    page->Show({QStringLiteral("Again"), QStringLiteral("<p><img src='wide.png'></p>")});
    QCOMPARE(Pictures(page->document())[0].intProperty(MText::NaturalWidthProperty), 300);
    QCOMPARE(Pictures(page->document())[0].width(), 300.0);
}

void TestText::picturesOnlyFromTheDataFolder_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("plain name") << "wide.png" << true;
    QTest::newRow("absolute in the folder") << Data("wide.png") << true;
    QTest::newRow("file address in the folder") << QUrl::fromLocalFile(Data("wide.png")).toString() << true;
    QTest::newRow("absolute outside") << Course("outside.png") << false;
    QTest::newRow("file address outside") << QUrl::fromLocalFile(Course("outside.png")).toString() << false;
    QTest::newRow("parent") << "../outside.png" << false;
    QTest::newRow("folder and parent") << Data("../outside.png") << false;
    QTest::newRow("sub-folder") << "sub/inner.png" << false;
    QTest::newRow("absolute sub-folder") << Data("sub/inner.png") << false;
    // The name passes the check on the address, so this row proves that the link's real target is
    // looked at too.
    QTest::newRow("link leading out") << "link.png" << false;
    QTest::newRow("remote") << "http://127.0.0.1:9/outside.png" << false;
    QTest::newRow("resource path") << ":/skin/icon" << false;
    QTest::newRow("resource address") << "qrc:/skin/icon" << false;
    // A complete and valid picture held in the address itself. If such addresses were allowed, its
    // red would be seen on the page.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Red);
    red.save(&buffer, "PNG");
    QTest::newRow("data address") << "data:image/png;base64," + QString::fromLatin1(png.toBase64()) << false;
}

void TestText::picturesOnlyFromTheDataFolder() {
    QFETCH(QString, address);
    QFETCH(bool, loaded);
    MText* page = Page(700);
    // Escaped so that quotes or ampersands in an address cannot end the attribute and change what
    // is tested.
    const QString html = QStringLiteral("<p>a<img src=\"%1\">b</p>").arg(address.toHtmlEscaped());
    page->Show({QStringLiteral("Where from"), html});
    // Grabbing paints the page, so pictures that would be loaded as late as drawing are covered
    // too.
    const QImage shown = page->grab().toImage();
    const QVector<QTextImageFormat> pictures = Pictures(page->document());
    QCOMPARE(pictures.size(), 1);
    if (loaded) {
        QCOMPARE(Resource(*page, address).size(), QSize(1000, 100));
        QCOMPARE(pictures[0].intProperty(MText::NaturalWidthProperty), 1000);
        QVERIFY(HasColour(shown, Blue));
    } else {
        // Nothing drawn and nothing read: the document did not load it either.
        QCOMPARE(Resource(*page, address).size(), QSize(1, 1));
        QCOMPARE(pictures[0].intProperty(MText::NaturalWidthProperty), 0);
        // No width is set for a refused picture, as there is no natural width to work from.
        QVERIFY(!pictures[0].hasProperty(QTextFormat::ImageWidth));
        QVERIFY(!HasColour(shown, Red));
        QVERIFY(!HasColour(shown, Blue));
    }
}

void TestText::missingPicture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    // A null array means that no file is written. The empty file below passes an array that is
    // empty but not null, and missingPicture tells the two apart by that.
    QTest::newRow("missing") << "gone.png" << QByteArray();
    QTest::newRow("not a picture") << "broken.png" << QByteArray("this is no picture at all");
    QTest::newRow("empty file") << "empty.png" << QByteArray("");
}

void TestText::missingPicture() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    // These names are not renewed by init, so a file from an earlier case is removed here.
    QFile::remove(Data(file));
    if (!bytes.isNull()) {
        // The file object ends with this block, which closes the file and puts the bytes on disk
        // before the page reads it.
        QFile out(Data(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    MText* page = Page(700);
    page->Show({QStringLiteral("Missing"), QStringLiteral("<p>a<img src='%1'>b</p>").arg(file)});
    const QVector<QTextImageFormat> pictures = Pictures(page->document());
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].intProperty(MText::NaturalWidthProperty), 0);
    QVERIFY(!pictures[0].hasProperty(QTextFormat::ImageWidth));
    const QImage shown = Resource(*page, file).toImage();
    QCOMPARE(shown.size(), MText::MissingPicture().size());
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2),
             MText::MissingPicture().pixelColor(shown.width() / 2, shown.height() / 2));
    // Resizing has to cope with a picture whose natural width is unknown.
    page->resize(300, 400);
    QVERIFY(!page->grab().isNull());
}

void TestText::otherResourcesStayUnread() {
    // A style sheet linked from the article is not read from the file system.
    const QString sheet = Course("red.css");
    QFile out(sheet);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("p { color: #FF0000; }");
    // Closed first, so that the rule would really be on disk if the page did read it.
    out.close();
    MText* page = Page(700);
    page->Show({QStringLiteral("Sheet"),
                QStringLiteral("<html><head><link rel='stylesheet' type='text/css' href='%1'></head>"
                               "<body><p>WWWWWWWWWWWWWWWWWWWWWW</p></body></html>")
                    .arg(QUrl::fromLocalFile(sheet).toString())});
    QCOMPARE(
        page->document()->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(sheet)).toString(),
        QString());
    // The wide letters give plenty of red pixels if the style sheet was applied.
    QVERIFY(!HasColour(page->grab().toImage(), Red));
}

void TestText::nameShownAsWritten() {
    // Bold text, an ampersand, a picture that really exists and a link: each would change the
    // heading if the name were taken as markup.
    const QString name =
        QStringLiteral("<b>Bold</b> & <img src='wide.png'> <a href='http://a.example/'>x</a>");
    MText* page = Page(700);
    page->Show({name, QStringLiteral("<p>body</p>")});
    QCOMPARE(page->document()->begin().text(), name);
    QVERIFY(Pictures(page->document()).isEmpty());
    // Looks at the first piece of the heading, which must not have become a link.
    QVERIFY(!page->document()->begin().begin().fragment().charFormat().isAnchor());

    // A screen reader hears a read-only text named by the item.
    QCOMPARE(page->accessibleName(), name);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(page);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->textInterface());
    // Reads the text through the accessible interface, which proves that the article itself is
    // within reach and not just the name.
    QVERIFY(iface->textInterface()->text(0, iface->textInterface()->characterCount()).contains("body"));
}

void TestText::links_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.org/page" << true;
    QTest::newRow("http") << "http://example.org/page" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << QUrl::fromLocalFile(Course("outside.png")).toString() << false;
    QTest::newRow("mailto") << "mailto:a@example.org" << false;
    QTest::newRow("relative page") << "outside.png" << false;
    // Besides web addresses, a file directly in the data folder may be opened, under the same
    // limits as the pictures.
    QTest::newRow("file in the data folder") << QUrl::fromLocalFile(Data("wide.png")).toString() << true;
    QTest::newRow("file in a folder of the data folder")
        << QUrl::fromLocalFile(Data("sub/inner.png")).toString() << false;
    QTest::newRow("link in the data folder leading out") << QUrl::fromLocalFile(Data("link.png")).toString()
                                                         << false;
    // The place is right but the file does not exist, so nothing is handed to the desktop.
    QTest::newRow("missing file in the data folder") << QUrl::fromLocalFile(Data("gone.pdf")).toString() << false;
    // Leads to the same file as the allowed row above. It is refused because of the ".." in the
    // address.
    QTest::newRow("data folder reached through ..")
        << QUrl::fromLocalFile(Data("sub")).toString() + "/../wide.png" << false;
}

void TestText::links() {
    QFETCH(QString, href);
    QFETCH(bool, opens);
    MText* page = Page(700);
    page->Show(
        {QStringLiteral("Links"),
         QStringLiteral("<p><a href=\"%1\">LINKLINKLINK</a></p><p>after</p>").arg(href.toHtmlEscaped())});
    const QString before = page->document()->toPlainText();
    QTextCursor at = page->document()->find(QStringLiteral("LINKLINKLINK"));
    QVERIFY(!at.isNull());
    // Six characters into a word of twelve, so the click lands in the middle of the link and not
    // at its edge.
    at.setPosition(at.selectionStart() + 6);
    const QPoint point = page->cursorRect(at).center();
    // Has to exist before the click, or the signal would be missed.
    QSignalSpy clicked(page, &QTextBrowser::anchorClicked);
    // The cursor's rectangle is given in the coordinates of the viewport, so the click is sent
    // there and not to the page.
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // Waits for the signal, because the scroller on the viewport can hold back a press until it
    // knows that no drag follows.
    QTRY_COMPARE(clicked.count(), 1);
    // The signal comes for refused addresses too. Whether to open them is decided after it, which
    // the next comparison checks.
    QCOMPARE(clicked[0][0].toUrl(), QUrl(href));
    QCOMPARE(opened.urls, opens ? QList<QUrl>{QUrl(href)} : QList<QUrl>{});
    QCOMPARE(page->document()->toPlainText(), before); // the page never leaves the article
}

void TestText::linkWithinTheArticle() {
    // Low enough that the 80 lines below do not fit, so there is something to scroll.
    MText* page = Page(700, 300);
    QString html = QStringLiteral("<p><a href='#end'>to the end</a></p>");
    for (int i = 0; i < 80; ++i)
        html += QStringLiteral("<p>line %1</p>").arg(i);
    html += QStringLiteral("<p><a name='end'></a>the end</p>");
    page->Show({QStringLiteral("Long"), html});
    QCOMPARE(page->verticalScrollBar()->value(), 0);
    // The signal is sent directly, which tests the page's answer to it without depending on where
    // the link is drawn.
    emit page->anchorClicked(QUrl(QStringLiteral("#end")));
    QVERIFY(page->verticalScrollBar()->value() > 0);
    // An address within the article scrolls the page and must not reach the desktop.
    QVERIFY(opened.urls.isEmpty());
}

void TestText::dragScrolls() {
    MText* page = Page(700, 300);
    QString html;
    for (int i = 0; i < 80; ++i)
        html += QStringLiteral("<p>line %1</p>").arg(i);
    page->Show({QStringLiteral("Drag"), html});
    QCOMPARE(page->verticalScrollBar()->value(), 0);
    QWidget* viewport = page->viewport();
    auto send = [viewport](QEvent::Type type, QPoint point, Qt::MouseButton button,
                           Qt::MouseButtons buttons) {
        // The button is the one that changed and the buttons are those held down. A move therefore
        // has no button but still has the left one held, and a release has it the other way round.
        QMouseEvent event(type, point, viewport->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Starts near the lower edge. Twenty steps of 10 pixels end at 250 - 200 = 50, still inside
    // the viewport.
    QPoint point(350, 250);
    send(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 20; ++i) {
        // Gives the moves real time between them, since the scroller works out its speed from when
        // they arrive.
        QTest::qWait(10);
        point.ry() -= 10;
        send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    // The finger moved 200 pixels. Half of that is asked for, as the scroller uses up the first
    // part to recognise the drag, and the check is repeated because scrolling goes on over time.
    QTRY_VERIFY(page->verticalScrollBar()->value() > 100);
}

QTEST_MAIN(TestText)
#include "tst_text.moc"
