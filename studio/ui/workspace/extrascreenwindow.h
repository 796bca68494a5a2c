#pragma once

#include <QWidget>

class QLabel;
class QTabWidget;

// A window for another monitor. Screen 2 holds the scene grid as its fixed
// content; Screen 3 takes windows and panels of the program as tabs. It has
// no parent; the main window deletes it. A removed page has no parent and
// its caller gives it a home again.
class ExtraScreenWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ExtraScreenWindow(int number);
    ~ExtraScreenWindow() override;
    int number() const { return m_number; }
    // The tabs while the window has pages, null otherwise.
    QTabWidget *pages() const { return m_tabs; }
    QWidget *placeholder() const { return m_placeholder; }
    void setContent(QWidget *content);
    void addPage(QWidget *page, const QString &title);
    void removePage(QWidget *page);
    void showPage(QWidget *page);
    bool hasPage(QWidget *page) const;
    // The tab menu at a point of the tab bar, made but not shown.
    class QMenu *tabMenu(const QPoint &at);

signals:
    void closed();
    void pageReturnRequested(QWidget *page);
    void pageShown(QWidget *page);
    void addMenuRequested(QPoint globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPlaceholder();

    QWidget *m_placeholder = nullptr;
    QTabWidget *m_tabs = nullptr;
    int m_number = 2;
};
