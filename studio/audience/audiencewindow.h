#pragma once

#include <QWidget>

#include <functional>

class AudienceHub;
class DataHub;

// Live data, comments, polls, QR codes and widgets.
class AudienceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AudienceWindow(DataHub *data, AudienceHub *audience, QWidget *parent = nullptr);

    // Set by the owner: puts a widget page (title, address) into the selected scene.
    std::function<void(const QString &title, const QString &address)> addToScene;
};
