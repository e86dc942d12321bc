// The captions readers (WebVTT, SRT), the cue timing and the search rule over
// caption text, each as a table of cases.
#include "engine/captions/CaptionSearch.h"
#include "engine/captions/Captions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

namespace {

// Cues as "start-end:text" lines, markup shown as *bold* and _italic_, so that a
// table row states every cue in one string.
QString Show(const QVector<Cue>& cues) {
    // No cues join to an empty string, which is how rows state that nothing was read.
    QStringList out;
    for (const Cue& cue : cues) {
        QString text;
        for (const CueSpan& span : cue.spans) {
            QString piece = span.text;
            // A line break within a cue becomes "|", distinct from the " / " between cues, so
            // "first|second" is one cue with two lines.
            piece.replace(QLatin1Char('\n'), QLatin1Char('|'));
            // Italic marks go on first and bold marks around them, so a span with both always
            // shows as *_b_*.
            if (span.italic) piece = QLatin1Char('_') + piece + QLatin1Char('_');
            if (span.bold) piece = QLatin1Char('*') + piece + QLatin1Char('*');
            text += piece;
        }
        // The text is substituted last. Passed earlier, a percent sign with a digit in a caption
        // would be taken for a placeholder by the next arg().
        out << QStringLiteral("%1-%2:%3").arg(cue.start).arg(cue.end).arg(text);
    }
    return out.join(QLatin1String(" / "));
}

// Builds a cue without a reader, but through the real markup parser, so tags in the text become
// spans. The times are taken as given, with no check of their order.
Cue Make(qint64 start, qint64 end, const QString& text) {
    Cue cue;
    cue.start = start;
    cue.end = end;
    cue.spans = ParseCueMarkup(text);
    return cue;
}

} // namespace

// The readers, the file lookup, the timing functions and the search are tested as plain functions
// over values. Most results are flattened to a string by Show, so a failure prints the whole cue
// list instead of one differing field.
class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void cueTime_data();
    void cueTime();
    void vtt_data();
    void vtt();
    void srt_data();
    void srt();
    void markup_data();
    void markup();
    void readCap();
    void loadFromFile();
    void findFile_data();
    void findFile();
    void clipToMedia();
    void cuesAt();
    void htmlEscapesTheFile();
    void direction();
    void fold_data();
    void fold();
    void find_data();
    void find();
    void indexSearch();
};

// -1 stands for refused text, which keeps it apart from 0, a valid time. Example for the first
// row: 1 * 60000 + 2 * 1000 + 345 = 62345.
void TestCaptions::cueTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("no hours") << "01:02.345" << false << qint64(62345);
    QTest::newRow("hours") << "01:00:00.001" << false << qint64(3600001);
    // Hours have no upper limit of two digits: 100 * 3600000 = 360000000.
    QTest::newRow("long hours") << "100:00:00.000" << false << qint64(360000000);
    // 2 * 3600000 + 3 * 60000 + 4 * 1000 + 5 = 7384005.
    QTest::newRow("one-digit hour") << "2:03:04.005" << false << qint64(7384005);
    QTest::newRow("srt comma") << "00:00:01,500" << true << qint64(1500);
    // The flag works one way: with it both separators are taken, without it just the dot.
    QTest::newRow("srt takes a dot") << "00:00:01.500" << true << qint64(1500);
    QTest::newRow("vtt refuses a comma") << "00:00:01,500" << false << qint64(-1);
    QTest::newRow("minutes over 59") << "60:00.000" << false << qint64(-1);
    QTest::newRow("seconds over 59") << "00:60.000" << false << qint64(-1);
    QTest::newRow("two fraction digits") << "00:01.50" << false << qint64(-1);
    // Minutes need two digits, while the hour in the row "2:03:04.005" may have one.
    QTest::newRow("one minute digit") << "1:02.000" << false << qint64(-1);
    QTest::newRow("empty") << "" << false << qint64(-1);
    QTest::newRow("words") << "soon" << true << qint64(-1);
}

void TestCaptions::cueTime() {
    QFETCH(QString, text);
    QFETCH(bool, comma);
    QFETCH(qint64, ms);
    QCOMPARE(ParseCueTime(text, comma), ms);
}

void TestCaptions::vtt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cues");
    QTest::newRow("plain") << QByteArray("WEBVTT\n\n00:01.000 --> 00:04.000\nHello there\n")
                           << "1000-4000:Hello there";
    QTest::newRow("header text and hours")
        << QByteArray("WEBVTT - a lesson\nKind: captions\n\n01:00:01.000 --> 01:00:02.500\nLate\n")
        << "3601000-3602500:Late";
    QTest::newRow("identifier and settings")
        << QByteArray("WEBVTT\n\nintro\n00:00:01.000 --> 00:00:02.000 align:start position:10% line:0\nOne\n")
        << "1000-2000:One";
    QTest::newRow("two lines") << QByteArray("WEBVTT\r\n\r\n00:01.000 --> 00:02.000\r\nfirst\r\nsecond\r\n")
                               << "1000-2000:first|second";
    // A note lasts until the next blank line, so the timing line inside the second one must not
    // start a cue. The times after the first NOTE keyword are part of the comment as well.
    QTest::newRow("note style region skipped")
        << QByteArray("WEBVTT\n\nNOTE 00:09.000 --> 00:10.000 not a cue\n\nSTYLE\n::cue { color: red }\n\n"
                      "REGION\nid:r1 width:40%\n\nNOTE\nmore\n00:05.000 --> 00:06.000\nstill a note\n\n"
                      "00:03.000 --> 00:04.000\nSaid\n")
        << "3000-4000:Said";
    // Voice, class and underline tags vanish but keep their text; bold and italic become span
    // flags.
    QTest::newRow("markup") << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n<v Anna>The <b>big</b> "
                                          "<i>one</i> <c.loud>here</c> &amp; <u>now</u></v>\n")
                            << "1000-2000:The *big* _one_ here & now";
    // Order is by start and then by end. B follows A in the file, but both start at 1000 and B
    // ends first, so it comes first.
    QTest::newRow("unsorted and overlapping")
        << QByteArray("WEBVTT\n\n00:05.000 --> 00:07.000\nC\n\n00:01.000 --> 00:06.000\nA\n\n"
                      "00:01.000 --> 00:03.000\nB\n")
        << "1000-3000:B / 1000-6000:A / 5000-7000:C";
    // Three reasons to skip: the end lies before the start, the end cannot be parsed, and there is
    // no text. None of them stops the cue that follows from being read.
    QTest::newRow("bad times and empty cues skipped")
        << QByteArray("WEBVTT\n\n00:02.000 --> 00:01.000\nBackwards\n\n00:01.000 --> soon\nNo end\n\n"
                      "00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\nKept\n")
        << "3000-4000:Kept";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFWEBVTT\n\n00:01.000 --> 00:02.000\nBOM\n")
                                     << "1000-2000:BOM";
    // What is not UTF-8: a file that says it is UTF-8 (its mark) or mostly is keeps
    // UTF-8 and loses its bad bytes; any other is read as Windows-1256.
    QTest::newRow("bytes that are not UTF-8 dropped after the UTF-8 mark")
        << QByteArray("\xEF\xBB\xBFWEBVTT\n\n00:01.000 --> 00:02.000\ncaf\xE9 \xFF\xFEok\x00!\n", 47)
        << "1000-2000:caf ok!";
    // No mark here, so the choice rests on the content: four valid two-byte letters against one
    // bad byte keep the file UTF-8.
    QTest::newRow("a stray byte in UTF-8 text dropped")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\xFF!\n")
        << QString::fromUtf8("1000-2000:\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85!");
    // No mark and no valid UTF-8 among the letters, so each byte is read as one Windows-1256
    // character.
    QTest::newRow("Windows-1256 Arabic")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n\xD3\xE1\xC7\xE3 \xDA\xE1\xED\xDF\xE3\n")
        << QStringLiteral("1000-2000:") + QString::fromUtf8("سلام عليكم");
    // The bytes 81, 98 and 90 would be control characters in Latin-1, so this row fails if the
    // fallback uses the wrong code page. The reader keeps the spelling of the file; bringing
    // letter variants together is left to FoldForSearch.
    QTest::newRow("Windows-1256 Farsi letters")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n\x81\xED\xC7\xE3 \x98\xCA\xC7\xC8 \x90\xE1\n")
        << QStringLiteral("1000-2000:") + QString::fromUtf8("پيام کتاب گل");
    // The same byte E9 that is dropped from a file marked as UTF-8 is kept here as an accented
    // letter.
    QTest::newRow("Windows-1256 with its direction marks and Latin accents")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\ncaf\xE9 \xFE\xC8\n")
        << QStringLiteral("1000-2000:caf\u00E9 \u200F") + QString::fromUtf8("ب");
    QTest::newRow("Farsi") << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n")
                           << QString::fromUtf8("1000-2000:\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
    // A timing line ends the cue before it even without a blank line, so it does not end up in the
    // text of "One".
    QTest::newRow("missing blank line")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nOne\n00:03.000 --> 00:04.000\nTwo\n")
        << "1000-2000:One / 3000-4000:Two";
    QTest::newRow("no cues") << QByteArray("WEBVTT\n") << "";
    QTest::newRow("garbage") << QByteArray("\x00\x01\x02-->\xFF\n-->\n", 10) << "";
    // Files as large as the reader takes, shaped to cost most: one block of timing
    // lines without text or blank lines (each was once measured to the block's end
    // again), and a cue of '<' that close no tag (each was once searched for a '>'
    // to the end of the text). Both read in one pass now.
    const int lines = int(kCaptionReadCap / 24) - 2;
    // Each timing line is 24 bytes, and the count leaves two of them free. Those 48 bytes hold the
    // header (8), the last timing line (24) and its text (15), 47 in all, so the last cue still
    // lies within the cap.
    QByteArray block("WEBVTT\n\n");
    block.reserve(int(kCaptionReadCap));
    for (int k = 0; k < lines; ++k) block += "00:00.000 --> 00:00.010\n";
    block += "00:01.000 --> 00:02.000\nthe only words\n";
    QTest::newRow("a block of the cap's size without blank lines") << block << "1000-2000:the only words";
    // The 64 bytes left free cover the header (8), the timing line (24) and " words" with its line
    // break (7), so nothing is cut off. The expected string must therefore contain every bracket.
    const QByteArray brackets(int(kCaptionReadCap) - 64, '<');
    QTest::newRow("a cue of the cap's size of '<'")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n" + brackets + " words\n")
        << "1000-2000:" + QString::fromLatin1(brackets) + " words";
}

// Each row runs twice: through the WebVTT reader directly, and through ReadCaptions, which has to
// pick the format from the bytes and arrive at the same cues.
void TestCaptions::vtt() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cues);
    QCOMPARE(Show(ReadVtt(bytes)), cues);
    QCOMPARE(Show(ReadCaptions(bytes)), cues);
}

void TestCaptions::srt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cues");
    QTest::newRow("numbered") << QByteArray("1\n00:00:01,000 --> 00:00:04,000\nHello\n\n2\n"
                                            "00:00:05,000 --> 00:00:06,000\nAgain\nand again\n")
                              << "1000-4000:Hello / 5000-6000:Again|and again";
    QTest::newRow("no hours, CRLF") << QByteArray("1\r\n01:02,000 --> 01:03,000\r\nShort\r\n")
                                    << "62000-63000:Short";
    QTest::newRow("no numbers") << QByteArray("00:00:01,000 --> 00:00:02,000\nA\n") << "1000-2000:A";
    // Whatever follows the end time on the line is ignored.
    QTest::newRow("coordinates after the times")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20 Y1:5 Y2:9\nA\n") << "1000-2000:A";
    // The brace tag and the font tag disappear, while <br/> becomes a line break, shown as "|".
    QTest::newRow("markup, font and position tags")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n{\\an8}<font color=\"red\"><b>Bold</b></font> "
                      "<i>it</i><br/>x\n")
        << "1000-2000:*Bold* _it_|x";
    // Cues are ordered by time; the numbers in the file have no say.
    QTest::newRow("unsorted") << QByteArray("2\n00:00:05,000 --> 00:00:06,000\nB\n\n1\n"
                                            "00:00:01,000 --> 00:00:02,000\nA\n")
                              << "1000-2000:A / 5000-6000:B";
    // The "2" before the second timing line belongs to the next cue. It must be taken out of the
    // first one, or that would read "A|2".
    QTest::newRow("blank line forgotten")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB\n")
        << "1000-2000:A / 3000-4000:B";
    QTest::newRow("Windows-1256, CRLF")
        << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\n\xD3\xE1\xC7\xE3\r\n\r\n2\r\n"
                      "00:00:03,000 --> 00:00:04,000\r\n<i>\xDF\xCA\xC7\xC8</i>\r\n")
        << QStringLiteral("1000-2000:") + QString::fromUtf8("سلام") + QStringLiteral(" / 3000-4000:_") +
               QString::fromUtf8("كتاب") + QStringLiteral("_");
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, so the "1" would otherwise become part of it. All the letters of the first cue are
    // dropped as bad bytes, and a cue without text is skipped.
    QTest::newRow("Windows-1256 bytes dropped after the UTF-8 mark")
        << QByteArray("\xEF\xBB\xBF" "1\n00:00:01,000 --> 00:00:02,000\n\xD3\xE1\xC7\xE3\n\n2\n"
                      "00:00:03,000 --> 00:00:04,000\nok\n")
        << "3000-4000:ok";
    // "WEBVTTX" merely begins like the WebVTT signature. ReadCaptions has to treat the file as
    // SRT, and the reader has to pass over the line.
    QTest::newRow("a header line is not a cue")
        << QByteArray("WEBVTTX\n\n1\n00:00:01,000 --> 00:00:02,000\nA\n") << "1000-2000:A";
}

void TestCaptions::srt() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cues);
    QCOMPARE(Show(ReadSrt(bytes)), cues);
    QCOMPARE(Show(ReadCaptions(bytes)), cues);
}

void TestCaptions::markup_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "just words" << "just words";
    QTest::newRow("bold and italic") << "<b>a</b><i>b</i>c" << "*a*_b_c";
    // Two spans: "a" in bold gives *a*, then "b" in both styles gives *_b_*.
    QTest::newRow("nested") << "<b>a<i>b</i></b>" << "*a**_b_*";
    QTest::newRow("classes on b") << "<b.loud>x</b>" << "*x*";
    QTest::newRow("unclosed bold runs to the end") << "<b>x y" << "*x y*";
    QTest::newRow("stray closing tag") << "</b>x" << "x";
    QTest::newRow("timestamps and voices dropped") << "<v.a Bo>Hi <00:00:01.000>there</v>" << "Hi there";
    // Only the tags go; the text between them stays, as plain words.
    QTest::newRow("html stays text-free") << "<script>x</script><img src=a>" << "x";
    QTest::newRow("a lone angle bracket") << "1 < 2" << "1 < 2";
    // Entities are decoded once: "&amp;amp;" gives "&amp;". A second pass would turn that into a
    // bare "&".
    QTest::newRow("entities") << "&lt;b&gt; &amp;amp; &nbsp;&quot;" << QString::fromUtf8("<b> &amp; \xC2\xA0\"");
    QTest::newRow("unknown entity kept") << "&copy; & x" << "&copy; & x";
}

void TestCaptions::markup() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // With the times 0 and 1, Show starts with "0-1:", the four characters that mid(4) removes
    // below.
    Cue cue = Make(0, 1, text);
    QCOMPARE(Show({cue}).mid(4), shown);
}

void TestCaptions::readCap() {
    // A cue placed past the cap is not read; one before it is.
    QByteArray bytes("WEBVTT\n\n00:01.000 --> 00:02.000\nbefore\n\n");
    // A full cap of line breaks pushes the second cue past the limit, whatever the length of the
    // text before it.
    bytes += QByteArray(int(kCaptionReadCap), '\n');
    bytes += "00:03.000 --> 00:04.000\nafter\n";
    QCOMPARE(Show(ReadCaptions(bytes)), QStringLiteral("1000-2000:before"));

    // A UTF-8 letter cut in two by the cap leaves the file UTF-8.
    QByteArray farsi("WEBVTT\n\n00:01.000 --> 00:02.000\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n\n");
    // Pads the file to one byte short of the cap. The two-byte letter added next then has its
    // first byte inside and its second outside, for a total of cap + 1. The lone first byte must
    // not tip the file over to Windows-1256.
    farsi += QByteArray(int(kCaptionReadCap) - farsi.size() - 1, '\n');
    farsi += "\xD8\xB3";
    QCOMPARE(farsi.size(), int(kCaptionReadCap) + 1);
    QCOMPARE(Show(ReadCaptions(farsi)), QStringLiteral("1000-2000:") + QString::fromUtf8("سلام"));
}

void TestCaptions::loadFromFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The second name in the list is the SRT one, which the next check confirms.
    const QString path = dir.filePath(CaptionFileNames(QStringLiteral("0123456789abcdef01234567")).at(1));
    QVERIFY(path.endsWith(QLatin1String("0123456789abcdef01234567.srt")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:01,000 --> 00:00:02,000\nfrom a file\n");
    // Closing flushes the text to disk before LoadCaptions opens the same path.
    file.close();
    QCOMPARE(Show(LoadCaptions(path)), QStringLiteral("1000-2000:from a file"));
    // A file that cannot be opened gives an empty list, the same as one without cues.
    QVERIFY(LoadCaptions(dir.filePath(QStringLiteral("missing.vtt"))).isEmpty());
}

// Which captions file belongs to an item: what came beside the media first (".vtt"
// before ".srt"), then the copy fetched from the course service into "data".
void TestCaptions::findFile_data() {
    QTest::addColumn<QStringList>("files"); // in the course folder
    QTest::addColumn<QString>("found");     // empty: none
    // 24 hex digits, the text form of the 12-byte id that findFile passes to the lookup.
    const QString id = QStringLiteral("0123456789abcdef01234567");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("beside the media") << QStringList{id + ".vtt"} << id + ".vtt";
    QTest::newRow("SRT beside the media") << QStringList{id + ".srt"} << id + ".srt";
    QTest::newRow("WebVTT before SRT") << QStringList{id + ".srt", id + ".vtt"} << id + ".vtt";
    QTest::newRow("fetched from the service") << QStringList{"data/" + id + ".vtt"} << "data/" + id + ".vtt";
    // The place outranks the format: an SRT beside the media wins over a WebVTT file in "data".
    QTest::newRow("beside the media before the fetched copy")
        << QStringList{"data/" + id + ".vtt", id + ".srt"} << id + ".srt";
    QTest::newRow("no SRT is fetched") << QStringList{"data/" + id + ".srt"} << QString();
    // Differs in the last digit alone, so a lookup that compares just part of the name would fail
    // here.
    QTest::newRow("another item's") << QStringList{"data/0123456789abcdef01234568.vtt"} << QString();
}

void TestCaptions::findFile() {
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    for (const QString& name : files) {
        // The file object lives for one pass of the loop, and its destructor closes the file
        // before the lookup runs.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("WEBVTT\n");
    }
    const QString path = FindCaptionFile(dir.path(), QByteArray::fromHex("0123456789abcdef01234567"));
    // The empty case is handled apart because filePath with an empty name would give the folder
    // itself, not an empty path.
    QCOMPARE(path, found.isEmpty() ? QString() : dir.filePath(found));
}

void TestCaptions::clipToMedia() {
    const QVector<Cue> cues{Make(1000, 2000, "a"), Make(9000, 12000, "b"), Make(10000, 11000, "c")};
    // With a length of 10000 the first cue is untouched, the second has its end cut from 12000 to
    // 10000, and the third, which starts exactly at the end, is dropped.
    QCOMPARE(Show(ClipCues(cues, 10000)), QStringLiteral("1000-2000:a / 9000-10000:b"));
    // A length of 0 means no clipping, not that every cue is removed.
    QCOMPARE(Show(ClipCues(cues, 0)), Show(cues));
}

// The start belongs to a cue and the end does not: 1000 finds the first cue, 3000 no longer does.
// The results are indexes into the list.
void TestCaptions::cuesAt() {
    const QVector<Cue> cues{Make(1000, 3000, "a"), Make(2000, 2500, "b"), Make(5000, 6000, "c")};
    QCOMPARE(CuesAt(cues, 999), QVector<int>{});
    QCOMPARE(CuesAt(cues, 1000), QVector<int>{0});
    QCOMPARE(CuesAt(cues, 2200), (QVector<int>{0, 1}));
    // The later cue has just ended while the earlier one still runs, so a lookup cannot stop at
    // the cue that started last.
    QCOMPARE(CuesAt(cues, 2500), QVector<int>{0});
    QCOMPARE(CuesAt(cues, 3000), QVector<int>{});
    QCOMPARE(CuesAt(cues, 5999), QVector<int>{2});
    QCOMPARE(CuesAt(cues, 6000), QVector<int>{});
    QCOMPARE(CuesAt({}, 0), QVector<int>{});
}

void TestCaptions::htmlEscapesTheFile() {
    // The decoded "&lt;" has to be escaped again on the way out, while real bold markup stays a
    // tag and the img tag is gone. Line breaks within a cue and the border between the two cues
    // both become <br>.
    const QVector<Cue> cues =
        ReadVtt("WEBVTT\n\n00:01.000 --> 00:02.000\n&lt;a href=x&gt;<b>bold</b>\nline &amp; <img src=y>\n\n"
                "00:01.500 --> 00:02.000\nsecond\n");
    QCOMPARE(CueHtml(cues), QStringLiteral("&lt;a href=x&gt;<b>bold</b><br>line &amp; <br>second"));
}

void TestCaptions::direction() {
    // The first letter with a direction decides, so the Latin word after the Arabic one changes
    // nothing.
    QVERIFY(CueRightToLeft(Make(0, 1, QString::fromUtf8("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 world"))));
    // Digits have no direction of their own and are passed over; "hello" then settles it before
    // the Arabic letter is reached.
    QVERIFY(!CueRightToLeft(Make(0, 1, QString::fromUtf8("<b>12</b> hello \xD8\xB3"))));
}

void TestCaptions::fold_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    auto u = [](const char* s) { return QString::fromUtf8(s); };
    QTest::newRow("case") << "Exposure TRIANGLE" << "exposure triangle" << true;
    // Runs of white space shrink to one space, and those at the ends disappear.
    QTest::newRow("white space") << "the\n exposure\t triangle " << "the exposure triangle" << true;
    QTest::newRow("latin accents") << u("Caf\xC3\xA9") << "cafe" << true;
    QTest::newRow("different words") << "cat" << "cut" << false;
    // کتاب with Arabic kaf (U+0643) against keheh (U+06A9)
    QTest::newRow("kaf and keheh") << u("\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8") << u("\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8")
                                   << true;
    // یک with Arabic yeh (U+064A) against Farsi yeh (U+06CC)
    QTest::newRow("yeh") << u("\xD9\x8A\xDA\xA9") << u("\xDB\x8C\xDA\xA9") << true;
    QTest::newRow("alef maksura") << u("\xD9\x85\xD9\x88\xD8\xB3\xD9\x89") << u("\xD9\x85\xD9\x88\xD8\xB3\xDB\x8C")
                                  << true;
    // مَدرِسه with fatha and kasra against مدرسه
    QTest::newRow("harakat") << u("\xD9\x85\xD9\x8E\xD8\xAF\xD8\xB1\xD9\x90\xD8\xB3\xD9\x87")
                             << u("\xD9\x85\xD8\xAF\xD8\xB1\xD8\xB3\xD9\x87") << true;
    QTest::newRow("tatweel") << u("\xD8\xB3\xD9\x80\xD9\x80\xD9\x84\xD8\xA7\xD9\x85")
                             << u("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85") << true;
    QTest::newRow("alef with hamza") << u("\xD8\xA3\xD8\xB3\xD8\xAA") << u("\xD8\xA7\xD8\xB3\xD8\xAA") << true;
    QTest::newRow("zero-width non-joiner") << u("\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xB1\xD9\x88\xD9\x85")
                                           << u("\xD9\x85\xDB\x8C\xD8\xB1\xD9\x88\xD9\x85") << true;
    QTest::newRow("Farsi digits") << u("\xDB\xB2\xDB\xB0") << "20" << true;
    // These letters differ by their dots alone. Folding must not go as far as dropping those, or
    // different words would match.
    QTest::newRow("different Farsi letters") << u("\xD8\xB3\xD8\xB1") << u("\xD8\xB4\xD8\xB1") << false;
    QTest::newRow("heh is not teh") << u("\xD9\x87") << u("\xD8\xAA") << false;
}

void TestCaptions::fold() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Compares two folded strings instead of a fixed result, so the folded form itself may change
    // as long as the same pairs stay equal.
    QCOMPARE(FoldForSearch(a) == FoldForSearch(b), same);
}

void TestCaptions::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("marked");
    // Brackets show the found ranges in the original text, whose capitals are kept although the
    // comparison ignores them.
    QTest::newRow("case") << "The Exposure triangle, exposure" << "exposure" << "The [Exposure] triangle, [exposure]";
    QTest::newRow("across a line break") << "the exposure\ntriangle" << "Exposure Triangle"
                                         << "the [exposure\ntriangle]";
    QTest::newRow("none") << "aperture" << "shutter" << "aperture";
    // A term that folds to nothing finds nothing, instead of matching at every position.
    QTest::newRow("empty term") << "aperture" << "  " << "aperture";
    // Arabic spelling كتاب in the text, Farsi spelling کتاب in the term; the
    // mark covers the letters with their diacritic.
    QTest::newRow("Farsi term, Arabic text")
        << QString::fromUtf8("\xD8\xA7\xDB\x8C\xD9\x86 \xD9\x83\xD9\x90\xD8\xAA\xD8\xA7\xD8\xA8")
        << QString::fromUtf8("\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8")
        << QString::fromUtf8("\xD8\xA7\xDB\x8C\xD9\x86 [\xD9\x83\xD9\x90\xD8\xAA\xD8\xA7\xD8\xA8]");
}

void TestCaptions::find() {
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(QString, marked);
    QString out = text;
    const auto ranges = FindInText(text, term);
    // Works from the last range to the first, and closes each before opening it, so no insertion
    // shifts a position still to be used. For "the exposure\ntriangle" the range is (4, 17): "]"
    // goes in at 21, then "[" at 4.
    for (int k = ranges.size() - 1; k >= 0; --k) {
        out.insert(ranges[k].first + ranges[k].second, QLatin1Char(']'));
        out.insert(ranges[k].first, QLatin1Char('['));
    }
    QCOMPARE(out, marked);
}

void TestCaptions::indexSearch() {
    CaptionIndex index;
    index.AddItem("one", {Make(1000, 2000, "We start with light."), Make(151000, 153000, "now the <b>exposure</b>\ntriangle")});
    // Text without times; its hits report -1 as their time, as checked below.
    index.AddText("page", QStringLiteral("A page about apertures.\n\nAnd the exposure again, in a much longer paragraph "
                                         "that goes on well past the width of one excerpt line, so it is cut"));
    index.AddItem("two", {Make(5000, 6000, "EXPOSURE once more")});
    const QVector<CaptionHit> hits = index.Search(QStringLiteral("exposure"), 10);
    // One hit from each entry, in the order they were added.
    QCOMPARE(hits.size(), 3);
    QCOMPARE(index.ItemId(hits[0].item), QByteArray("one"));
    // The start of the cue that holds the word, not of the item's first cue at 1000.
    QCOMPARE(hits[0].ms, qint64(151000));
    QCOMPARE(hits[0].excerpt, QStringLiteral("\u2026 now the exposure triangle \u2026"));
    QCOMPARE(hits[0].marks, (QVector<QPair<int, int>>{{10, 8}}));
    QCOMPARE(index.ItemId(hits[1].item), QByteArray("page"));
    QCOMPARE(hits[1].ms, qint64(-1));
    // The paragraph itself is longer than this, so the bound shows that it was cut around the
    // word.
    QVERIFY(hits[1].excerpt.size() < 90);
    QCOMPARE(hits[1].excerpt.mid(hits[1].marks.at(0).first, 8), QStringLiteral("exposure"));
    QCOMPARE(index.ItemId(hits[2].item), QByteArray("two"));
    QCOMPARE(hits[2].excerpt.mid(hits[2].marks.at(0).first, 8), QStringLiteral("EXPOSURE"));
    // The second argument limits the number of hits: three entries match, one is returned.
    QCOMPARE(index.Search(QStringLiteral("exposure"), 1).size(), 1);
    QVERIFY(index.Search(QStringLiteral("shutter"), 10).isEmpty());
}

// Needs no window system: the captions code is tested without widgets, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestCaptions)
#include "tst_captions.moc"
