#pragma once
// The style every slider gets: the application's style, except that a left click
// moves the handle straight to the clicked point instead of stepping a page.
#include <QProxyStyle>

class SClickable final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SClickable)
public:
    SClickable() = default;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
