#pragma once
// One course of the courses list: its name over its description. A left click opens
// the course; a right click or a tap-and-hold opens the context menu (support page,
// storage location, deleting its files or the course). GUI thread only.
#include "library/CourseStore.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;

class WCourse final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WCourse)
public:
    // window: the main window, over which the dialogs are centred.
    WCourse(QWidget* window, const CourseRow& row, QWidget* parent = nullptr);

    // Builds the context menu and runs it at the global position.
    void Menu(const QPoint& globalPos);

    // The menu's entries.
    void OpenSupportPage();
    void ShowStorageLocation();
    void ChangeStorageLocation();
    void AskDeleteFiles();
    void AskDeleteCourse();

    // Visible for the search and for screen readers.
    const QString& LowerName() const { return name; }
    const QString& LowerDescription() const { return description; }
    const QString& Path() const { return path; }
    const QByteArray& Lid() const { return lid; }
    const QByteArray& Cid() const { return cid; }
    QLabel* NameLabel() const { return nameLabel; }
    QLabel* DescriptionLabel() const { return descLabel; }
    // The name as shown, without its direction mark.
    QString VisibleName() const;
    // What a click does: asks to open the course (nothing when disabled).
    void Open();

signals:
    void OpenCourse(const QByteArray& lid, const QByteArray& cid);
    // The course was deleted from the library; the list is to be rebuilt.
    void Deleted();

protected:
    bool event(QEvent* e) override;

private:
    void DeleteFiles();
    void DeleteCourse();

    QWidget* window;
    QLabel* nameLabel;
    QString name;
    QString description;
    QString path;
    QByteArray lid;
    QByteArray cid;
    QLabel* descLabel;
};
