#pragma once
// The loading overlay: a dark veil with a spinner showing the fetched fraction, an
// optional status text and a link to the network help page.
#include <QFrame>

class QLabel;
class QPushButton;
class WLoad;

class MLoad final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MLoad)
public:
    explicit MLoad(QWidget* parent = nullptr);
    // progress >= 1 stops the overlay; below 1 it spins and shows the page.
    void Show(double progress, const QString& text);
    void Stop();
    bool Stopped() const { return stopped; }
    WLoad* Spinner() const { return spinner; }
    QLabel* Status() const { return status; }
    QPushButton* HelpButton() const { return help; }

private:
    bool stopped = false;
    WLoad* spinner;
    QLabel* status;
    QPushButton* help;
};

// The network help page of the brand's site, for a site address without scheme.
QString NetworkHelpAddress(const QString& siteAddress);
