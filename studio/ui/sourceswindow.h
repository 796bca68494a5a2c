#pragma once

#include "studio/model/scene.h"

#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>

class CaptureHub;
class Database;
class PreviewWidget;
class QTabWidget;

// The sources and layers editor of the scene in Preview. It shows what the
// main window gives it and reports edits; the window changes the scene.
class SourcesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SourcesWindow(QWidget *parent = nullptr);

    void setHub(CaptureHub *hub) { m_hub = hub; }
    void setDatabase(Database *database) { m_database = database; }
    // What the window reads from the studio when it needs it.
    using SceneChoices = QList<QPair<qint64, QString>>;    // id, name
    using ChannelChoices = QList<QPair<QString, QString>>; // channel id, label
    void setProviders(std::function<SceneChoices()> otherScenes, std::function<ChannelChoices()> soundChannels,
                      std::function<double(const QString &channel)> channelGain);
    // Adds the pages "Scene picture" (the given widget), "Browser", "Video" and "Audio".
    void addPages(QWidget *scenePicture);
    void showPage(int page);

    // The scene in Preview; a row of -1 keeps the current position.
    void setScene(const QString &name, const QList<Source> &sources, int row);
    void setSourceRect(int index, const QRectF &rect);
    void setPlacesText(int index, const QString &text);
    QString sceneName() const { return m_name; }
    QList<Source> sources() const { return m_sources; }
    int currentRow() const { return m_row; }
    PreviewWidget *monitor() const { return m_monitor; }
    // Marks a layer (an index into the scene's sources) without emitting.
    void selectLayer(int index) { m_selectedLayer = index; }
    int selectedLayer() const { return m_selectedLayer; }

signals:
    void sourceChanged(int index, const Source &source);
    void deleteRequested(int index);
    void sceneAudioChosen(int track, int kind, const QString &path, const QString &name);
    void volumeChanged(const QString &key, double gainDb);
    void equalizerRequested(const QString &key, const QString &name);
    void consoleRequested(const QString &key);
    void sourceSelected(int index);
    void browserReloadRequested(const QString &key);
    void browserResetRequested(const QString &key, const QString &address);

private:
    CaptureHub *m_hub = nullptr;
    Database *m_database = nullptr;
    std::function<SceneChoices()> m_otherScenes;
    std::function<ChannelChoices()> m_soundChannels;
    std::function<double(const QString &)> m_channelGain;
    PreviewWidget *m_monitor = nullptr;
    QTabWidget *m_pages = nullptr;
    QString m_name;
    QList<Source> m_sources;
    int m_row = -1;
    int m_selectedLayer = -1;
};
