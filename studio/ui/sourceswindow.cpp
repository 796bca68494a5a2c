#include "studio/ui/sourceswindow.h"

#include "studio/ui/previewwidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

SourcesWindow::SourcesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("sourcesWindow"));
    setWindowTitle(tr("Sources"));
    auto *layout = new QVBoxLayout(this);
    m_monitor = new PreviewWidget(this);
    layout->addWidget(m_monitor, 1);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);
    resize(960, 640);
}

void SourcesWindow::setProviders(std::function<SceneChoices()> otherScenes,
                                 std::function<ChannelChoices()> soundChannels,
                                 std::function<double(const QString &)> channelGain)
{
    m_otherScenes = std::move(otherScenes);
    m_soundChannels = std::move(soundChannels);
    m_channelGain = std::move(channelGain);
}

void SourcesWindow::addPages(QWidget *scenePicture)
{
    m_pages->addTab(scenePicture, tr("Scene picture"));
    m_pages->addTab(new QWidget(m_pages), tr("Browser"));
    m_pages->addTab(new QWidget(m_pages), tr("Video"));
    m_pages->addTab(new QWidget(m_pages), tr("Audio"));
}

void SourcesWindow::showPage(int page)
{
    m_pages->setCurrentIndex(page);
}

void SourcesWindow::setScene(const QString &name, const QList<Source> &sources, int row)
{
    m_name = name;
    m_sources = sources;
    if (row >= 0 || m_row >= sources.size())
        m_row = row < sources.size() ? row : -1;
}

void SourcesWindow::setSourceRect(int index, const QRectF &rect)
{
    if (index >= 0 && index < m_sources.size())
        m_sources[index].rect = rect;
}

void SourcesWindow::setPlacesText(int index, const QString &text)
{
    if (index >= 0 && index < m_sources.size())
        m_sources[index].path = text;
}
