#include "player/MText.h"

#include "app/Branding.h"
#include "platform/Platform.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScroller>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QUrl>
#include <algorithm>

namespace {

// A file name without any folder part; ':' and '\' are refused as well, since
// they name resources, drives or folders on some systems.
bool IsPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

// What a refused address shows: nothing. It must still be an image: an empty
// answer would make the document read the address from the file system itself.
QPixmap NoPicture() {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return QPixmap::fromImage(image);
}

// A document that reads nothing: what the HTML would load is only noted.
class InertDocument final : public QTextDocument {
public:
    bool asked = false;

protected:
    QVariant loadResource(int type, const QUrl&) override {
        asked = true;
        if (type == QTextDocument::ImageResource) return NoPicture();
        return QVariant(QString(QLatin1String("")));
    }
};

// Every picture format a parsed document holds.
QVector<QTextImageFormat> Pictures(const QTextDocument& doc) {
    QVector<QTextImageFormat> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures << it.fragment().charFormat().toImageFormat();
    return pictures;
}

// The end of the tag that starts at `from` (just past its '>'), quoted values
// skipped; the text's end when it is not closed.
int TagEnd(const QString& html, int from) {
    QChar quote;
    for (int i = from; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return int(html.size());
}

// One <img> tag as the toolkit reads it, made again with its checked file; ""
// when the picture may not be read.
QString ConfinedTag(const QString& tag, const QString& folder, QSet<QString>& allowed) {
    InertDocument doc;
    doc.setHtml(tag);
    const QVector<QTextImageFormat> pictures = Pictures(doc);
    if (pictures.size() != 1) return {};
    const QTextImageFormat& format = pictures.front();
    const QString path = ConfinedPicture(folder, QUrl(format.name()));
    if (path.isEmpty()) return {};
    allowed.insert(path);
    QString confined = QStringLiteral("<img src=\"") + path.toHtmlEscaped() + QLatin1Char('"');
    if (format.hasProperty(QTextFormat::ImageWidth))
        confined += QStringLiteral(" width=\"%1\"").arg(qRound(format.width()));
    if (format.hasProperty(QTextFormat::ImageHeight))
        confined += QStringLiteral(" height=\"%1\"").arg(qRound(format.height()));
    return confined + QLatin1Char('>');
}

// Whether a label would read nothing but the allowed files for this text.
bool ReadsOnly(const QString& html, const QSet<QString>& allowed) {
    InertDocument doc;
    doc.setHtml(html);
    if (doc.asked) return false; // a style sheet it would fetch
    for (const QTextFormat& format : doc.allFormats()) {
        if (format.hasProperty(QTextFormat::BackgroundImageUrl)) return false;
        if (format.isImageFormat() && !allowed.contains(format.toImageFormat().name())) return false;
    }
    return true;
}

} // namespace

QString ConfinedPicture(const QString& folder, const QUrl& url) {
    const QString path = PicturePath(folder, url);
    if (path.isEmpty()) return path;
    const QFileInfo info(path);
    if (!info.exists()) return path; // missing: shown as such
    if (!info.isFile()) return QString();
    if (QFileInfo(info.canonicalFilePath()).absolutePath() != QDir(folder).canonicalPath()) return QString();
    return path;
}

QString ConfineRichText(const QString& html, const QString& folder) {
    static const QRegularExpression img(QStringLiteral("<img\\b"), QRegularExpression::CaseInsensitiveOption);
    QString confined;
    QSet<QString> allowed;
    int done = 0;
    for (QRegularExpressionMatchIterator it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int start = int(match.capturedStart());
        if (start < done) continue; // inside a tag already made again
        const int end = TagEnd(html, int(match.capturedEnd()));
        confined += html.mid(done, start - done);
        confined += ConfinedTag(html.mid(start, end - start), folder, allowed);
        done = end;
    }
    confined += html.mid(done);
    if (ReadsOnly(confined, allowed)) return confined;
    return Qt::convertFromPlainText(QTextDocumentFragment::fromHtml(html).toPlainText().trimmed());
}

QString RewriteBreaks(const QString& html) {
    return QString(html).replace(RxBreakBeforeBlock, QStringLiteral("<\\1"));
}

QString TextPageHtml(const TextItem& item) {
    return QStringLiteral("<h2 style='text-align: center;'>") + item.name.toHtmlEscaped() +
           QStringLiteral("</h2>") + RewriteBreaks(item.text);
}

int PictureWidth(int pageWidth, int naturalWidth) {
    if (naturalWidth <= 0) return 0;
    return std::clamp(pageWidth - 42, 0, naturalWidth);
}

bool OpensInBrowser(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString PicturePath(const QString& folder, const QUrl& url) {
    if (folder.isEmpty() || !url.isValid()) return QString();
    const QString scheme = url.scheme();
    if (!scheme.isEmpty() && scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return QString();
    if (!url.host().isEmpty() || url.hasQuery() || url.hasFragment()) return QString();
    const QString path = url.path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (!IsPlainName(name)) return QString();
    const QString base = QDir::cleanPath(folder);
    if (slash >= 0) {
        // With a folder part, that part must be the data folder itself.
        if (!path.startsWith(QLatin1Char('/'))) return QString();
        const QString dir = path.left(slash);
        if (dir.split(QLatin1Char('/')).contains(QLatin1String(".."))) return QString();
        if (QDir::cleanPath(dir) != base) return QString();
    }
    return base + QLatin1Char('/') + name;
}

MText::MText(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setContextMenuPolicy(Qt::ActionsContextMenu); // no actions: no context menu
    // Links are handled here, so that nothing but a web address leaves the page.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MText::OpenLink);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    scroller->setScrollerProperties(properties);

    document()->setDefaultStyleSheet(QStringLiteral("pre {white-space: normal}"));
    document()->setDocumentMargin(20);
    document()->setUndoRedoEnabled(false); // the page edits its own document on every resize
}

void MText::SetFolder(const QDir& dir) {
    folder = QDir::cleanPath(dir.absolutePath());
}

void MText::SetTopSpace(int top) {
    setViewportMargins(0, top, 0, 0);
}

void MText::Show(const TextItem& item) {
    images.clear();
    setAccessibleName(item.name);
    setHtml(TextPageHtml(item));

    QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
            // One handle per picture character, should a fragment ever hold more than one.
            for (int i = 0; i < fragment.length(); ++i) {
                QTextCursor at(doc);
                at.setPosition(fragment.position() + i);
                images.append(at);
            }
        }
    }

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    QTextBlockFormat plain;
    plain.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(plain);
    QTextBlockFormat picture;
    picture.setAlignment(Qt::AlignHCenter);
    picture.setTopMargin(5);
    picture.setBottomMargin(10);
    // Each picture starts a centred paragraph; what follows it continues in a plain
    // one, unless the next picture follows at once and starts its own. The handles
    // move with every break inserted before them.
    for (int i = 0; i < images.size(); ++i) {
        cursor.setPosition(images[i].position());
        cursor.insertBlock(picture);
        const int after = images[i].position() + 1;
        if (i + 1 < images.size() && images[i + 1].position() == after) continue;
        cursor.setPosition(after);
        cursor.insertBlock(plain);
    }
    cursor.endEditBlock();

    show();
    SizePictures(width());
}

void MText::resizeEvent(QResizeEvent* event) {
    SizePictures(event->size().width());
    QTextBrowser::resizeEvent(event);
}

void MText::SizePictures(int pageWidth) {
    if (images.isEmpty()) return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const QTextCursor& at : qAsConst(images)) {
        cursor.setPosition(at.position());
        cursor.setPosition(at.position() + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat current = cursor.charFormat();
        if (!current.isImageFormat()) continue;
        QTextImageFormat format = current.toImageFormat();
        int natural;
        if (format.hasProperty(NaturalWidthProperty)) {
            natural = format.intProperty(NaturalWidthProperty);
        } else {
            // The header alone gives the size; the picture itself is not decoded here.
            const QString path = LocalPicture(QUrl(format.name()));
            const QSize size = path.isEmpty() ? QSize() : QImageReader(path).size();
            natural = size.isValid() ? size.width() : 0;
            format.setProperty(NaturalWidthProperty, natural);
        }
        format.setQuality(100);
        // Height stays unset: the picture keeps its aspect ratio. A picture that
        // could not be read keeps the size of what it shows instead.
        if (natural > 0)
            format.setWidth(PictureWidth(pageWidth, natural));
        else
            format.clearProperty(QTextFormat::ImageWidth);
        if (format != current) cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

void MText::OpenLink(const QUrl& url) {
    if (OpensInBrowser(url)) {
        Platform::Get().ShellOpen(url);
    } else if (const QString file = url.isLocalFile() ? ConfinedPicture(folder, url) : QString();
               !file.isEmpty() && QFileInfo(file).isFile()) {
        // A file of the course's data folder (a download page's file) opens with the
        // desktop's program for it; the same confinement as for pictures applies.
        Platform::Get().ShellOpen(QUrl::fromLocalFile(file));
    } else if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment()); // a link within the article
    }
}

QString MText::LocalPicture(const QUrl& url) const {
    return ConfinedPicture(folder, url);
}

QImage MText::MissingPicture() {
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setPen(QColor(0xBB, 0xBB, 0xBB));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QVariant MText::loadResource(int type, const QUrl& name) {
    // Every answer is a value: an empty one would make the document load the
    // address from the file system by itself, past every check here.
    if (type != QTextDocument::ImageResource) return QVariant(QString(QLatin1String("")));
    const QString path = LocalPicture(name);
    if (path.isEmpty()) return NoPicture();
    QImage image(path);
    if (image.isNull()) return QPixmap::fromImage(MissingPicture());
    return QPixmap::fromImage(image);
}
