#pragma once
// The exam page of the player area. For now it holds the exam item it was given
// and shows an empty page in its place; the exam view replaces it.
#include <QDir>
#include <QFrame>
#include <QJsonObject>

class MExam final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MExam)
public:
    explicit MExam(QWidget* parent = nullptr);
    // The course's data folder, the base of question pictures.
    void SetFolder(const QDir& directory) { folder = directory; }
    void Show(const QJsonObject& exam);

    const QJsonObject& Item() const { return item; }
    const QDir& Folder() const { return folder; }

private:
    QDir folder;
    QJsonObject item;
};
