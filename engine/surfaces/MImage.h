#pragma once
// The page that shows a course picture instead of video: the picture, sharp and
// centred, over a blurred copy of itself that fills the page.
#include <QDir>
#include <QFrame>
#include <QPixmap>

class MImage final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MImage)
public:
    explicit MImage(QWidget* parent = nullptr);
    void SetFolder(const QDir& directory) { folder = directory; }
    // Shows the page with the picture `name` from the folder; hides it when the name
    // is empty or the picture cannot be loaded.
    void Show(const QString& name);

    const QPixmap& Picture() const { return picture; }
    const QPixmap& Background() const { return background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDir folder;
    QPixmap picture;
    QPixmap background;
};
