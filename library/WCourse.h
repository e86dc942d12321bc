#pragma once
// One course of the courses list: its name over its description. A left click (or
// a screen reader's press, see WRow) opens the course; a right click or a
// tap-and-hold opens the context menu (support page, storage location, deleting its
// files or the course). Its search texts are the lower-cased name and description.
// GUI thread only.
#include "library/CourseStore.h"
#include "library/WRow.h"

#include <QByteArray>
#include <QString>

class QLabel;

class WCourse final : public WRow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WCourse)
public:
    // window: the main window, over which the dialogs are centred.
    WCourse(QWidget* window, const CourseRow& row, QWidget* parent = nullptr);

    // The menu's entries.
    void OpenSupportPage();
    void ShowStorageLocation();
    void ChangeStorageLocation();
    void AskDeleteFiles();
    void AskDeleteCourse();

    const QString& Path() const { return path; }
    const QByteArray& Lid() const { return lid; }
    const QByteArray& Cid() const { return cid; }
    QLabel* NameLabel() const { return nameLabel; }
    QLabel* DescriptionLabel() const { return descLabel; }
    // The name as shown, without its direction mark, and the description as plain
    // text.
    QString VisibleName() const override;
    QString VisibleDescription() const override;
    // The share done first ("35 %"), then the description.
    QString AccessibleDescription() const override;
    // The share done: its label and thin bar under the name.
    int Percent() const { return percent; }
    QLabel* ShareLabel() const { return shareLabel; }
    QWidget* ShareBar() const { return shareBar; }

signals:
    void OpenCourse(const QByteArray& lid, const QByteArray& cid);
    // The course was deleted from the library; the list is to be rebuilt.
    void Deleted();
    // "Delete Files" is about to remove the course's files: whoever writes them
    // lets go of them first (emitted directly, before anything is removed).
    void DeletingFiles(const QByteArray& lid, const QByteArray& cid);
    // "Rescan Folder" (courses imported from a folder only): import `folder` again.
    void RescanFolder(const QString& folder);

protected:
    // A press asks to open the course.
    void Pressed() override;
    // The context menu (WRow::Menu).
    void RunMenu(const QPoint& globalPos) override;

private:
    void DeleteFiles();
    void DeleteCourse();

    QWidget* window;
    QString title; // the course's name as written, for the questions that name it
    QLabel* nameLabel;
    QString path;
    QByteArray lid;
    QByteArray cid;
    QLabel* descLabel;
    QLabel* shareLabel;
    QWidget* shareBar;
    int percent;
};
