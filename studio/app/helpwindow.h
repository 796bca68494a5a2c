#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

// The built-in help: pages from ":/help/<anchor>.html", listed in
// ":/help/index.json", with a search over their text.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Selects the page with the anchor (an empty anchor keeps the page),
    // then shows, raises and activates the window.
    void showPage(const QString &anchor);
    QString currentAnchor() const;
    QStringList visibleAnchors() const;

signals:
    void whatsNewRequested();

private:
    struct Page
    {
        QString anchor;
        QString title;
        QString html;
        QString plain;
    };
    void loadPages();
    void filter(const QString &words);
    void select(int row);

    QList<Page> m_pages;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QTextBrowser *m_view = nullptr;
};
