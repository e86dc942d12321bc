#pragma once
// The idle page: the brand's logo, the application's name and its version on black.
#include <QWidget>

class WLogo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WLogo)
public:
    explicit WLogo(QWidget* parent = nullptr);
};
