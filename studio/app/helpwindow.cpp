/*
 * Builds a help window from HTML pages in the Qt resources and searches their text. The
 * constructor lays out the widgets, loads the pages into memory, then runs the filter with no
 * words to fill the list and show the first page. From then on typing goes through the filter,
 * which rebuilds the list and hands the chosen row to the selection step. Links inside a page and
 * calls from outside meet in showPage. The anchor shown is kept as a property on the text view,
 * and the filter reads it back to hold the selection.
 */
#include "studio/app/helpwindow.h"

#include "common/toolwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
constexpr qint64 kMaxPageBytes = 1024 * 1024;

// A missing, unreadable or oversized resource gives an empty array, which loadPages takes as "no
// such page".
QByteArray readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPageBytes)
        return QByteArray();
    return f.readAll();
}
} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("JORV Tremola help"));
    resize(900, 620);

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setPlaceholderText(tr("Search the help"));
    m_search->setClearButtonEnabled(true);
    auto *whatsNew = new QPushButton(tr("What's new"), this);
    whatsNew->setObjectName(QStringLiteral("helpWhatsNew"));
    top->addWidget(m_search, 1);
    top->addWidget(whatsNew);
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("helpPages"));
    m_list->setMaximumWidth(240);
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("helpPage"));
    m_view->setOpenExternalLinks(false);
    // With openLinks off the browser leaves a clicked link alone and just emits anchorClicked, so
    // the handler below decides where it leads.
    m_view->setOpenLinks(false);
    body->addWidget(m_list);
    body->addWidget(m_view, 1);
    root->addLayout(body, 1);

    loadPages();
    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::filter);
    connect(m_list, &QListWidget::currentRowChanged, this, &HelpWindow::select);
    connect(whatsNew, &QPushButton::clicked, this, &HelpWindow::whatsNewRequested);
    // Links between pages name their anchor ("#scenes" or "scenes").
    connect(m_view, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // The part before the first dot is the anchor: "scenes.html" has no fragment, so its path
        // is cut to "scenes", while "#scenes" comes in through the fragment.
        const QString anchor = url.fragment().isEmpty() ? url.path() : url.fragment();
        showPage(anchor.section(QLatin1Char('.'), 0, 0));
    });
    filter(QString());
}

void HelpWindow::loadPages()
{
    const QJsonArray index = QJsonDocument::fromJson(readResource(QStringLiteral(":/help/index.json"))).array();
    const QString language = qApp->property("uiLanguage").toString();
    for (const QJsonValue &v : index) {
        const QJsonObject o = v.toObject();
        Page page;
        page.anchor = o.value(QStringLiteral("anchor")).toString();
        const QByteArray title = o.value(QStringLiteral("title")).toString().toUtf8();
        // The title in the index is itself the source text for translation, so changing it there
        // loses its translation.
        page.title = QCoreApplication::translate("HelpWindow", title.constData());
        QByteArray html;
        if (!language.isEmpty())
            html = readResource(QStringLiteral(":/help/%1/%2.html").arg(language, page.anchor));
        // A page that is missing or empty in the chosen language falls back to the one without a
        // language folder.
        if (html.isEmpty())
            html = readResource(QStringLiteral(":/help/%1.html").arg(page.anchor));
        page.html = QString::fromUtf8(html);
        QTextDocument doc;
        doc.setHtml(page.html);
        // The search runs on the rendered text, so a word such as "table" does not match an HTML
        // tag.
        page.plain = doc.toPlainText();
        if (!page.anchor.isEmpty() && !page.html.isEmpty())
            m_pages.append(page);
    }
}

void HelpWindow::filter(const QString &words)
{
    // Read before the list is rebuilt, so the open page stays selected if it still matches.
    const QString keep = currentAnchor();
    const QStringList parts = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Clearing and refilling would otherwise emit row changes and load pages while the list is
    // half built.
    QSignalBlocker block(m_list);
    m_list->clear();
    int keepRow = -1;
    for (const Page &page : std::as_const(m_pages)) {
        bool match = true;
        for (const QString &w : parts)
            match = match && (page.plain.contains(w, Qt::CaseInsensitive) || page.title.contains(w, Qt::CaseInsensitive));
        if (!match)
            continue;
        auto *item = new QListWidgetItem(page.title, m_list);
        item->setData(Qt::UserRole, page.anchor);
        if (page.anchor == keep)
            keepRow = m_list->count() - 1;
    }
    block.unblock();
    if (m_list->count() == 0) {
        // The anchor property is left as it was, so the earlier page comes back once the words
        // match it again.
        m_view->setHtml(QStringLiteral("<p>%1</p>").arg(tr("No help page holds these words.").toHtmlEscaped()));
        return;
    }
    m_list->setCurrentRow(keepRow >= 0 ? keepRow : 0);
    // Called directly as well, so the page is set even when setCurrentRow emits no change.
    select(m_list->currentRow());
    if (!parts.isEmpty())
        m_view->find(parts.first());
}

void HelpWindow::select(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    const QString anchor = m_list->item(row)->data(Qt::UserRole).toString();
    for (const Page &page : std::as_const(m_pages)) {
        if (page.anchor == anchor) {
            m_view->setHtml(page.html);
            m_view->setProperty("anchor", anchor);
            return;
        }
    }
}

QString HelpWindow::currentAnchor() const
{
    return m_view->property("anchor").toString();
}

QStringList HelpWindow::visibleAnchors() const
{
    QStringList anchors;
    for (int i = 0; i < m_list->count(); ++i)
        anchors.append(m_list->item(i)->data(Qt::UserRole).toString());
    return anchors;
}

void HelpWindow::showPage(const QString &anchor)
{
    if (!anchor.isEmpty()) {
        // Clearing emits textChanged, which runs the filter at once, so the loop below sees the
        // full list.
        if (!m_search->text().isEmpty())
            m_search->clear();
        for (int i = 0; i < m_list->count(); ++i) {
            if (m_list->item(i)->data(Qt::UserRole).toString() == anchor) {
                m_list->setCurrentRow(i);
                break;
            }
        }
    }
    showToolWindow(this);
}
