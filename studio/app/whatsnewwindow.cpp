/*
 * Shows release notes from a JSON list built into the program as a resource. The constructor
 * builds an empty dialog; load() then reads the list, picks the versions newer than the one given,
 * sorts them and fills the text view with HTML. Each load() replaces the earlier text and version
 * list, so shownVersions() and notesText() describe the latest call.
 */
#include "studio/app/whatsnewwindow.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <algorithm>

namespace {
constexpr qint64 kMaxListBytes = 1024 * 1024;
}

WhatsNewWindow::WhatsNewWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("whatsNewWindow"));
    setWindowTitle(tr("What's new in JORV Tremola"));
    resize(560, 460);
    auto *root = new QVBoxLayout(this);
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("whatsNewText"));
    root->addWidget(m_view, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}

bool WhatsNewWindow::load(const QString &seenVersion)
{
    m_versions.clear();
    QFile f(QStringLiteral(":/whatsnew/whatsnew.json"));
    QJsonArray entries;
    // A list that cannot be opened or is larger than 1 MiB leaves the entries empty, so the view
    // is blank and load() returns false.
    if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxListBytes) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        // Accepts a bare array as well as an object that holds the array under "entries".
        entries = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("entries")).toArray();
    }
    const QVersionNumber seen = QVersionNumber::fromString(seenVersion);
    QString language = qApp->property("uiLanguage").toString();
    if (language.isEmpty())
        language = QStringLiteral("en");

    struct Item
    {
        QVersionNumber version;
        QString text;
        QStringList lines;
    };
    QList<Item> items;
    for (const QJsonValue &v : entries) {
        const QJsonObject o = v.toObject();
        const QString text = o.value(QStringLiteral("v")).toString();
        const QVersionNumber version = QVersionNumber::fromString(text);
        // Versions compare by number, not by letter: with 1.9.0 seen, 1.10.0 is kept and 1.9.0
        // itself is skipped. A text that does not parse as a version is skipped too.
        if (version.isNull() || (!seenVersion.isEmpty() && version <= seen))
            continue;
        QJsonArray lines = o.value(language).toArray();
        // Notes that lack the interface language fall back to English; an entry with neither is
        // left out below.
        if (lines.isEmpty())
            lines = o.value(QStringLiteral("en")).toArray();
        Item item{version, text, {}};
        for (const QJsonValue &line : lines)
            item.lines.append(line.toString());
        if (!item.lines.isEmpty())
            items.append(item);
    }
    // Newest first; the stable sort keeps entries of equal version in the order of the list.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.version > b.version; });
    QString html;
    for (const Item &item : items) {
        m_versions.append(item.text);
        html += QStringLiteral("<h3>%1</h3><ul>").arg(tr("Version %1").arg(item.text).toHtmlEscaped());
        for (const QString &line : item.lines)
            html += QStringLiteral("<li>%1</li>").arg(line.toHtmlEscaped());
        html += QStringLiteral("</ul>");
    }
    m_view->setHtml(html);
    return !items.isEmpty();
}

QString WhatsNewWindow::notesText() const
{
    return m_view->toPlainText();
}
