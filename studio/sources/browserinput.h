#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

// A web-page input of the hub. The page itself is drawn by a module that can
// show web content (it registers a factory with the hub); the hub only feeds
// its pictures on and tells it how often to draw and whether to be heard.
class BrowserInput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void reload() = 0;
    // An empty address loads nothing.
    virtual void load(const QString &address) = 0;
    virtual void setDrawInterval(int ms) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual QString address() const = 0;
    virtual QString captureId() const = 0;

signals:
    // The page went somewhere else by itself (a link, a script).
    void addressChanged(const QString &address);
    // The page cannot be shown at all (its engine cannot start here).
    void failed(const QString &why);
};

struct BrowserInputSetup
{
    QString captureId;
    QString address;
    bool clearBackground = false;
    QSize size;            // the canvas size the page is laid out at
    QString storageFolder; // its "pages" and "cache" live here
    std::function<void(const QImage &)> onPicture;
};

using BrowserInputFactory = std::function<BrowserInput *(const BrowserInputSetup &setup, QObject *parent)>;
