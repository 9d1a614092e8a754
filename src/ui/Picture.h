#pragma once

#include <QWidget>

namespace ui {

// A picture box showing one piece of artwork, scaled into its box with its proportions kept.
// It reports clicks and double-clicks; its accessible name says what it shows.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(const QString& objectName, const QString& artName, const QString& description, QWidget* parent);

    QString artName() const { return artName_; }

signals:
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString artName_;
};

}  // namespace ui
