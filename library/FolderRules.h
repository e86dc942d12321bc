#pragma once
// Pure rules of folder import: how a folder of lectures is read as a course. The
// order and the shown names of its entries, what each file becomes, the ids, what
// is skipped and why, and the caption conversion. No file system access here: the
// scanner (FolderImport) gathers the facts and asks these rules.
#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace FolderRules {

// Natural order of names: runs of digits compare by their value ("2 Intro" before
// "10 Summary"), everything else case-insensitively; names equal that way fall back
// to plain comparison so that the order is total. Negative, 0 or positive.
int NaturalCompare(const QString& a, const QString& b);
inline bool NaturalLess(const QString& a, const QString& b) {
    return NaturalCompare(a, b) < 0;
}

// The name shown for a file or folder: a file loses its extension; a leading number
// with its separator ("01 ", "1. ", "3 - ", "07_", "2) ") is taken off; underscores
// become spaces. A name that would be empty keeps the number.
QString ShownName(const QString& name, bool isFile);

// What a file becomes, by its extension (case-insensitive).
enum class Kind {
    Video,    // .mp4 .m4v .mkv .webm .mov .avi
    Audio,    // .mp3 .m4a .aac .ogg .opus .flac .wav
    Text,     // .md .markdown .txt .html .htm
    Caption,  // .srt .vtt: kept beside the lesson of the same name
    Picture,  // .jpg .jpeg .png .gif .webp .svg: for the pages that show them and the course picture
    Download, // anything else
};
Kind KindOf(const QString& fileName);

// A picture that becomes the course picture: card, cover or folder with .jpg,
// .jpeg, .png or .webp (case-insensitive), in the top folder.
bool IsCoursePicture(const QString& fileName);

// Ids, 12 bytes each (24 hexadecimal digits in the course data). An item's id comes
// from its path relative to the folder ("2 Loops/04 Loops.mkv"), so that it stays the
// same across imports of the same folder; the course id from the folder's absolute,
// resolved path. Every imported course belongs to one local group.
QByteArray ItemId(const QString& relativePath);
QByteArray CourseId(const QString& canonicalFolder);
QByteArray LocalGroupId();

// The facts about one entry of the folder that decide whether it is skipped.
struct EntryFacts {
    QString name;            // the name as read from the file system
    bool nameDecodes = true; // the name's bytes are valid in the file-name encoding
    bool symLink = false;
    bool targetInside = true; // for a link: its target lies inside the folder
    bool targetExists = true;
    bool isFile = true;    // a plain file (or a link to one)
    bool isFolder = false; // a folder (links to folders are not followed)
    bool readable = true;
    qint64 size = 0;
};
// Why the entry is skipped, for the skipped list; empty when it is imported. Hidden
// entries (a leading dot) are passed over without a word: `silent` is set.
QString SkipReason(const EntryFacts& facts, bool* silent = nullptr);

// Captions: whether `captionName` (an .srt or .vtt file) belongs to the lesson file
// `lessonName` in the same folder: the same base name, or the base name followed by
// a language part ("04 Loops.en.srt" for "04 Loops.mkv").
bool CaptionBelongs(const QString& captionName, const QString& lessonName);
// SubRip text as WebVTT: the "WEBVTT" line, cue numbers kept as cue ids, decimal
// commas of the cue times turned into points. Text that is WebVTT already is
// returned unchanged. A byte-order mark is dropped; line ends become "\n".
QByteArray SrtToVtt(const QByteArray& srt);

// The largest media stream the course data can describe: its positions are 32-bit
// and an item's "size" is read as a signed 32-bit number, so 2^31 - 1 bytes.
inline constexpr qint64 kMediaLimit = 0x7FFFFFFF;

// The text of a .txt file as a page body: escaped, paragraphs at blank lines, line
// breaks kept.
QString PlainTextHtml(const QString& text);

// Whether an address in a page names a file relative to the page (no scheme, no
// host, not absolute, not empty). Whether it stays inside the folder is checked on
// the resolved path by the scanner.
bool IsRelativeReference(const QString& address);

// A course being imported is in the library from its first lesson on: the entries
// still to come are in its content marked "importing": true. Content that holds
// such an entry while no import of the course runs is an import that stopped
// before its end (the program killed or crashed during it).
bool HoldsPendingEntries(const QJsonArray& content);
// The content without its pending entries: what was written whole stays; a segment
// that held only pending entries goes with them (one that held nothing stays, as
// it was).
QJsonArray WithoutPendingEntries(const QJsonArray& content);

} // namespace FolderRules
