#pragma once
// Captions of a media item: the WebVTT and SRT readers and the cue timing. Pure
// rules on bytes and strings (Qt Core only), so that engine-free tests, the
// search index and the overlay share them. Callers read the file themselves
// (LoadCaptions reads it with the size cap).
#include <QByteArray>
#include <QString>
#include <QVector>

// A captions file is read up to this many bytes; the rest is ignored.
constexpr qint64 kCaptionReadCap = 4 * 1024 * 1024;

// A run of cue text with one style. Line breaks are '\n' inside text.
struct CueSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool operator==(const CueSpan& o) const { return text == o.text && bold == o.bold && italic == o.italic; }
};

struct Cue {
    qint64 start = 0; // milliseconds
    qint64 end = 0;   // milliseconds, after start
    QVector<CueSpan> spans;

    // The text without its markup.
    QString Plain() const;
};

// The small markup kept from a cue's text: <b> and <i> (closing tags too) and line
// breaks. Every other tag is dropped with its inner text kept as plain text; the
// entities &amp; &lt; &gt; &quot; &apos; &nbsp; &lrm; &rlm; are decoded; a '<' that
// opens no tag stays as text. Adjacent runs of the same style are merged.
QVector<CueSpan> ParseCueMarkup(const QString& text);

// Milliseconds of a cue time: "mm:ss.ttt" or "h:mm:ss.ttt" (hours of any length);
// with `comma` the fraction separator is ',' (SRT; '.' is taken too). Minutes and
// seconds are two digits below 60, the fraction three digits. -1 when not a time.
qint64 ParseCueTime(const QString& text, bool comma);

// The text of a captions file's bytes (the first kCaptionReadCap of them). It is
// UTF-8 when it starts with the UTF-8 byte-order mark (which goes), when it is
// valid UTF-8 throughout (a letter cut off at the end of what is read counts as
// valid), or when more of its letters beyond ASCII read as UTF-8 than there are
// bad bytes; the bad bytes are then dropped. Any other file is read as
// Windows-1256, the code page Farsi and Arabic subtitles are still often saved in
// (every byte is a character there; its Latin accents are those of Windows-1252).
// NUL characters are dropped.
QString DecodeCaptionBytes(const QByteArray& bytes);

// The readers. Cues come out sorted by start (then end); a cue without text,
// with an unreadable time or with its end not after its start is skipped; the
// bytes are read as text by DecodeCaptionBytes. Only the first kCaptionReadCap
// bytes are read.
// WebVTT: the "WEBVTT" line, then blocks split by blank lines; NOTE, STYLE and
// REGION blocks are skipped; a cue may have an identifier line, and settings
// after its times are ignored.
QVector<Cue> ReadVtt(const QByteArray& bytes);
// SRT: numbered blocks "n", "start --> end", text lines; the number may be missing.
QVector<Cue> ReadSrt(const QByteArray& bytes);
// Picks the reader: a file starting with "WEBVTT" (after a byte-order mark) is
// read as WebVTT, any other as SRT.
QVector<Cue> ReadCaptions(const QByteArray& bytes);
// Reads the file at path (at most kCaptionReadCap bytes); no cues when it cannot
// be opened.
QVector<Cue> LoadCaptions(const QString& path);

// Cues starting at or after the media's duration are dropped and the ends of the
// others clipped to it. A duration of zero or less (unknown) keeps all.
QVector<Cue> ClipCues(QVector<Cue> cues, qint64 durationMs);

// Indices of the cues shown at ms (start <= ms < end), in start order.
QVector<int> CuesAt(const QVector<Cue>& cues, qint64 ms);

// The rich text of the cues shown together (one line apart), built from their
// spans only: every character of the file is escaped, only <b>, <i> and <br>
// come from the markup model.
QString CueHtml(const QVector<Cue>& shown);

// True when the cue's text reads right to left (its first strong character).
bool CueRightToLeft(const Cue& cue);

// The captions file names of an item (identifier in lower-case hexadecimal), in
// the order they are looked for: "<id>.vtt", then "<id>.srt".
QStringList CaptionFileNames(const QString& hexId);
// True for the name of an item's captions file in a course folder: 24 lower-case
// hexadecimal digits, then ".vtt" or ".srt".
bool IsCaptionFileName(const QString& name);
// The captions file of the item (identifier as raw bytes) in the course folder:
// the first of CaptionFileNames that is a file there, else the copy fetched from
// the course service ("data/<id>.vtt"); empty when there is none.
QString FindCaptionFile(const QString& folder, const QByteArray& id);
