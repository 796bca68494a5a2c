#pragma once

#include <QWidget>

class AudienceHub;
class DataHub;

// Live data, comments, polls, QR codes and widgets.
class AudienceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AudienceWindow(DataHub *data, AudienceHub *audience, QWidget *parent = nullptr);
};
