#pragma once

#include <QWidget>

class QTabWidget;

// A window for another monitor: Screen 2 holds the scene grid, Screen 3 the
// pages moved there. It has no parent; the main window deletes it.
class ExtraScreenWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ExtraScreenWindow(int number);
    int number() const { return m_number; }
    QTabWidget *pages() const { return m_pages; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int m_number = 2;
    QTabWidget *m_pages = nullptr;
};
